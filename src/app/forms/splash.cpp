/*
 * Shows a frameless, always-on-top start-up window whose picture is drawn in code, with the
 * version text laid over its top left corner. Once the form is shown it is centred on its screen
 * and a one-second timer starts. Each tick asks the Loading callback and closes the form when the
 * callback returns false. A mouse press on the form or on its full-size picture label closes it at
 * once. If Loading is never set, only a click closes the splash.
 */
#include "app/forms/splash.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int splashWidth = 398;
constexpr int splashHeight = 217;
}

QPixmap SplashPicture()
{
    // The pixmap starts with undefined content, but the gradient fill covers every pixel before
    // anything else is drawn.
    QPixmap picture(splashWidth, splashHeight);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, splashWidth, splashHeight);
    sky.setColorAt(0, QColor(8, 12, 40));
    sky.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(picture.rect(), sky);
    // Fixed seed: the same star field every start.
    QRandomGenerator stars(1234);
    for (int i = 0; i < 160; ++i) {
        // bounded(136) gives 0 to 135, so each star's red and green run from 120 to 255 while blue
        // stays at 255.
        const int shade = 120 + stars.bounded(136);
        p.setPen(QColor(shade, shade, 255));
        p.drawPoint(stars.bounded(splashWidth), stars.bounded(splashHeight));
    }
    QFont font = p.font();
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(230, 235, 255));
    p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("QOR MAP"));
    return picture;
}

TSplashForm::TSplashForm(const QString& fileVersion, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setFixedSize(splashWidth, splashHeight);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The label covers the whole form, so most clicks land on it rather than on the form.
    Image1->setGeometry(rect());
    Image1->setPixmap(SplashPicture());
    Image1->installEventFilter(this);

    versionLabel = new QLabel(this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionLabel->setAttribute(Qt::WA_TranslucentBackground);
    versionLabel->setStyleSheet(QStringLiteral("color: silver; background: transparent;"));
    // A version of 1.2 shows as "v1.2 beta".
    versionLabel->setText(QStringLiteral("v%1 beta").arg(fileVersion));
    versionLabel->move(0, 0);
    versionLabel->adjustSize();

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TSplashForm::Timer1Timer);
}

void TSplashForm::Timer1Timer()
{
    // An unset Loading callback never closes the splash here, so the timer keeps ticking until a
    // click closes the form.
    if (Loading && !Loading()) {
        Timer1->stop();
        close();
    }
}

void TSplashForm::FormClick()
{
    close();
}

bool TSplashForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        FormClick();
        // Returning true consumes the press, so it is not handed on and handled a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TSplashForm::mousePressEvent(QMouseEvent*)
{
    FormClick();
}

void TSplashForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (const QScreen* s = screen()) {
        // The frame geometry is read after the base show handling, so it is centred with its real
        // size.
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    // Starting the timer here rather than in the constructor makes the first check one second
    // after the splash appears.
    Timer1->start();
}
