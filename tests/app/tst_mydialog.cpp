/*
 * Exercises the message dialog form and its free helper functions under a real widget application.
 * Direct tests build a TDialogForm, call Setup with a text, a button bit set, a link, a
 * stay-on-top flag and a link caption, then inspect its public child widgets. Tests of the
 * blocking helpers queue an action through whenModal before the call, because exec() does not
 * return until the dialog closes. That action finds widgets by object name, so those names must
 * stay as the tests spell them.
 */
#include "app/forms/mydialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs action on the modal dialog once the event loop of its exec() shows it.
void whenModal(std::function<void(QWidget*)> action, int attempts = 100)
{
    // A zero-delay timer fires once the caller has entered exec(). If no modal widget is active
    // yet, the lambda queues itself again with one attempt fewer, and after 100 misses the action
    // is dropped without running.
    QTimer::singleShot(0, [action = std::move(action), attempts]() mutable {
        if (QWidget* w = QApplication::activeModalWidget())
            action(w);
        else if (attempts > 0)
            whenModal(std::move(action), attempts - 1);
    });
}

} // namespace

class TestMyDialog : public QObject {
    Q_OBJECT

private slots:
    void layoutAndCaption();
    void buttonsOfBitSet_data();
    void buttonsOfBitSet();
    void linkLine_data();
    void linkLine();
    void textIsPlain();
    void stayOnTopOnlyWhenAsked();
    void askWithLinkReturnsClickedButton_data();
    void askWithLinkReturnsClickedButton();
    void closingWithoutButtonIsCancel();
    void showInfoOffersOk();
    void linkOpensTrimmedAddress();
    void refusedLinkIsReportedAndDialogStays();
};

void TestMyDialog::layoutAndCaption()
{
    TDialogForm form;
    form.Setup("hello", DialogButton::OK, {}, false, {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("信息"));
    // The width stays at 380 whatever the text, while the height only has a lower bound, since the
    // wrapped text decides it.
    QCOMPARE(form.width(), 380);
    QVERIFY(form.height() >= 107);
    QCOMPARE(form.cbDontAsk->text(), QStringLiteral("不要再次询问"));
    QVERIFY(!form.cbDontAsk->isVisible());
    QCOMPARE(form.hdrlabel->text(), QStringLiteral("hello"));
    QVERIFY(form.hdrlabel->wordWrap());

    // A long text makes the dialog taller instead of being cut off.
    TDialogForm tall;
    // 120 repetitions of a five-character word give 600 characters, far more than one 380-wide
    // line holds, so word wrap must add lines.
    tall.Setup(QString("word ").repeated(120), DialogButton::OK, {}, false, {});
    tall.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tall));
    QCOMPARE(tall.width(), 380);
    QVERIFY(tall.height() > form.height());
}

void TestMyDialog::buttonsOfBitSet_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("no");
    QTest::addColumn<bool>("ok");

    // Each row pairs a bit set with the buttons it shows: 1 shows Yes, 2 No and 4 OK, and sums
    // combine them, so 3 shows Yes and No, 7 shows all three and 0 shows none.
    QTest::newRow("none") << 0 << false << false << false;
    QTest::newRow("yes") << 1 << true << false << false;
    QTest::newRow("no") << 2 << false << true << false;
    QTest::newRow("yes no") << 3 << true << true << false;
    QTest::newRow("ok") << 4 << false << false << true;
    QTest::newRow("all") << 7 << true << true << true;
}

void TestMyDialog::buttonsOfBitSet()
{
    QFETCH(int, buttons);
    QFETCH(bool, yes);
    QFETCH(bool, no);
    QFETCH(bool, ok);
    TDialogForm form;
    form.Setup("question", buttons, {}, false, {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.btnYes->isVisible(), yes);
    QCOMPARE(form.btnNo->isVisible(), no);
    QCOMPARE(form.btnOK->isVisible(), ok);
}

void TestMyDialog::linkLine_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");

    QTest::newRow("no link") << ""
                             << "" << false << "";
    // An empty link hides the link line even when a caption is given.
    QTest::newRow("no link, caption ignored") << ""
                                              << "click" << false << "";
    QTest::newRow("address as text") << "https://example.com/"
                                     << "" << true << "https://example.com/";
    // With a caption, the label shows the caption instead of the address.
    QTest::newRow("caption as text") << "https://example.com/"
                                     << "下载" << true << "下载";
}

void TestMyDialog::linkLine()
{
    QFETCH(QString, link);
    QFETCH(QString, caption);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    TDialogForm form;
    form.Setup("text", DialogButton::OK, link, false, caption);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.linkLabel->isVisible(), shown);
    if (shown)
        QCOMPARE(form.linkLabel->text(), text);
}

void TestMyDialog::textIsPlain()
{
    TDialogForm form;
    // Both strings hold markup. Plain text format means the labels show the tags literally, and
    // checking the format needs no shown window.
    form.Setup("<b>1.2</b>", DialogButton::OK, "https://example.com", false, "<a href='file:///x'>x</a>");
    QCOMPARE(form.hdrlabel->textFormat(), Qt::PlainText);
    QCOMPARE(form.linkLabel->textFormat(), Qt::PlainText);
}

void TestMyDialog::stayOnTopOnlyWhenAsked()
{
    TDialogForm normal, onTop;
    normal.Setup("a", DialogButton::OK, {}, false, {});
    onTop.Setup("a", DialogButton::OK, {}, true, {});
    QVERIFY(!(normal.windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(onTop.windowFlags() & Qt::WindowStaysOnTopHint);
}

void TestMyDialog::askWithLinkReturnsClickedButton_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("result");

    // Each row clicks one named button and expects AskWithLink to return the integer in the last
    // column: 6 for Yes, 7 for No, 1 for OK.
    QTest::newRow("yes") << 3 << "btnYes" << 6;
    QTest::newRow("no") << 3 << "btnNo" << 7;
    QTest::newRow("ok") << 4 << "btnOK" << 1;
}

void TestMyDialog::askWithLinkReturnsClickedButton()
{
    QFETCH(int, buttons);
    QFETCH(QString, click);
    QFETCH(int, result);
    QString seenText;
    bool linkShown = true, onTop = false;
    // The lambda records what the modal dialog shows before it clicks, since the dialog is gone
    // once AskWithLink returns.
    whenModal([&](QWidget* w) {
        seenText = w->findChild<QLabel*>("hdrlabel")->text();
        onTop = w->windowFlags() & Qt::WindowStaysOnTopHint;
        linkShown = w->findChild<QLabel*>("linkLabel")->isVisible();
        QTest::mouseClick(w->findChild<QPushButton*>(click), Qt::LeftButton);
    });
    // The empty link argument must hide the link label, and the last argument, true, must set the
    // stay-on-top flag.
    QCOMPARE(AskWithLink("a newer version is available", buttons, {}, true), result);
    QCOMPARE(seenText, QStringLiteral("a newer version is available"));
    QVERIFY(!linkShown);
    QVERIFY(onTop);
}

void TestMyDialog::closingWithoutButtonIsCancel()
{
    // Escape closes the dialog without any button, which must yield ModalResult::Cancel.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(MessageDialog("question", DialogButton::Yes | DialogButton::No), ModalResult::Cancel);
}

void TestMyDialog::showInfoOffersOk()
{
    bool okOnly = false;
    whenModal([&](QWidget* w) {
        okOnly = w->findChild<QPushButton*>("btnOK")->isVisible()
            && !w->findChild<QPushButton*>("btnYes")->isVisible()
            && !w->findChild<QPushButton*>("btnNo")->isVisible()
            && !(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QTest::mouseClick(w->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    // ShowInfo returns nothing to check, so its OK-only, not-on-top dialog is judged from what the
    // queued action saw.
    ShowInfo("done");
    QVERIFY(okOnly);
}

void TestMyDialog::linkOpensTrimmedAddress()
{
    TDialogForm form;
    QList<QUrl> opened;
    // Opener takes the place of the real address opener, so the test records each URL instead of
    // launching anything; returning true reports success.
    form.Opener = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    form.Setup("text", DialogButton::OK, "  https://example.com/download  ", false, "下载");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.linkLabel, Qt::LeftButton);
    // Blanks around the address are trimmed before it reaches Opener, and clicking the link leaves
    // the dialog open.
    QCOMPARE(opened, QList<QUrl> { QUrl("https://example.com/download") });
    QVERIFY(form.isVisible());
}

void TestMyDialog::refusedLinkIsReportedAndDialogStays()
{
    TDialogForm form;
    int calls = 0;
    form.Opener = [&](const QUrl&) {
        ++calls;
        return true;
    };
    form.Setup("text", DialogButton::OK, "file:///usr/bin/xterm", false, {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString warning;
    // Queued before the click so that it can accept the warning box once that box becomes the
    // active modal widget; any other modal widget is ignored.
    whenModal([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            warning = box->text();
            box->accept();
        }
    });
    QTest::mouseClick(form.linkLabel, Qt::LeftButton);
    // The file address never reaches Opener; the warning names it in full instead, and the dialog
    // stays open.
    QCOMPARE(calls, 0);
    QVERIFY2(warning.contains("file:///usr/bin/xterm"), qPrintable(warning));
    QVERIFY(form.isVisible());
}

// QTEST_MAIN creates the application object that the widgets and activeModalWidget need.
QTEST_MAIN(TestMyDialog)
#include "tst_mydialog.moc"
