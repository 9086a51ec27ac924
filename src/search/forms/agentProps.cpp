/*
 * The agent inspector window: it lists one agent's properties, edits the user's note on that agent
 * and lists the jumps to it from each row that DistanceRows gives. The session's AgentSelected and
 * AgentShown signals lead into ShowAgent. ShowAgent first saves the agent already shown through
 * TrySave, then clears and refills the views. m_shown is the state every slot works on. m_refresh
 * marks the window's own writes into notes, so that notesChange copies only the user's typing into
 * the model. A failed save becomes a log line and a message, not an exception.
 */
#include "search/forms/agentProps.h"

#include "app/forms/common/guard.h"
#include "app/forms/common/reportlist.h"
#include "app/forms/mydialog.h"
#include "app/uSession.h"
#include "model/uUserData.h"
#include "search/forms/searchCommon.h"
#include "search/uAgentProps.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace agentprops;
using namespace searchforms;

TAgentPropsForm::TAgentPropsForm(TSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("AgentPropsForm"));
    setWindowTitle(tr("代理人面板"));
    resize(260, 360);

    // Column 0 holds the property name and column 1 its value; copyvaluetoclipboard1Click copies
    // column 1.
    Props = ReportList(this, "Props", { tr("属性"), tr("数值") });
    Props->setColumnWidth(0, 100);
    Props->setColumnWidth(1, 150);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, tr("备注"));
    PageControl1->addTab(TabSheet2, tr("距离"));
    notes = new QPlainTextEdit(TabSheet1);
    notes->setObjectName(QStringLiteral("notes"));
    notes->setToolTip(tr("这个代理人的备注"));
    (new QVBoxLayout(TabSheet1))->addWidget(notes);
    // Column 2 holds the jump count; it is right-aligned here in the header and per row in
    // ShowAgent.
    distList = ReportList(TabSheet2, "distList", { tr("目标"), tr("星系"), tr("跳跃数") });
    distList->setColumnWidth(0, 100);
    distList->setColumnWidth(1, 100);
    distList->headerItem()->setTextAlignment(2, Qt::AlignRight);
    (new QVBoxLayout(TabSheet2))->addWidget(distList);
    edClipbrd = new QLineEdit(this);
    edClipbrd->setObjectName(QStringLiteral("edClipbrd"));
    edClipbrd->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    copyvaluetoclipboard1
        = PopupMenu1->addAction(tr("复制数值"), this, &TAgentPropsForm::copyvaluetoclipboard1Click);
    addMyAgents = PopupMenu1->addAction(tr("添加到我的代理人"), this, &TAgentPropsForm::addMyAgentsClick);
    BrowseTo1 = PopupMenu1->addMenu(tr("相关信息"));
    BrowseTo1->setObjectName(QStringLiteral("BrowseTo1"));
    CorporationInformation1
        = BrowseTo1->addAction(tr("公司信息"), this, &TAgentPropsForm::CorporationInformation1Click);
    FactionInformation1
        = BrowseTo1->addAction(tr("势力信息"), this, &TAgentPropsForm::FactionInformation1Click);
    // The menu opens only over Props, at the click point mapped from viewport to screen
    // coordinates; its actions act on m_shown or on the current Props row.
    connect(Props, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(Props->viewport()->mapToGlobal(pos)); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(Props);
    splitter->addWidget(PageControl1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(notes, &QPlainTextEdit::textChanged, this, &TAgentPropsForm::notesChange);
    ShowMessage = [this](const QString& text) { ShowInfo(text, this); };

    // A selection made elsewhere passes keepSystem and keepStation as true, so showing the agent
    // does not move the system and station inspectors; AgentShown passes its own flags through.
    connect(
        &m_session, &TSession::AgentSelected, this, [this](TAgent* agent) { ShowAgent(agent, true, true); });
    connect(&m_session, &TSession::AgentShown, this, &TAgentPropsForm::ShowAgent);
    connect(&m_session, &TSession::GalaxyChanged, this, [this](TGalaxy* galaxy) {
        // Losing the galaxy first tries to save the shown agent, then resets m_shown and the views
        // even when that save failed; a new non-null galaxy leaves the window as it is.
        if (!galaxy && m_shown)
            FormClose();
        if (!galaxy) {
            m_shown = nullptr;
            Clear();
        }
    });
}

TAgentPropsForm::~TAgentPropsForm() = default;

void TAgentPropsForm::SaveAgent(TAgent* agent)
{
    // Without an agent or without a galaxy nothing is written and nothing is thrown.
    if (TGalaxy* galaxy = m_session.Galaxy(); agent && galaxy)
        userdata::SaveAgentNote(galaxy->CustomConnection, *agent);
}

bool TAgentPropsForm::TrySave(TAgent* agent)
{
    QString error;
    // Guarded runs the save and hands any error text to the second lambda; a true result means the
    // save went through.
    if (Guarded([&] { SaveAgent(agent); }, [&error](const QString& text) { error = text; }))
        return true;
    // The note stays in the model and the window; the log keeps it as well.
    m_session.WriteLog(
        QStringLiteral("agent inspector: %1 not saved: %2; note: %3").arg(agent->Name, error, agent->Note));
    if (ShowMessage)
        ShowMessage(QStringLiteral("the note of %1 could not be saved: %2").arg(agent->Name, error));
    return false;
}

bool TAgentPropsForm::ShowAgent(TAgent* agent, bool keepSystem, bool keepStation)
{
    TGalaxy* galaxy = m_session.Galaxy();
    // Without a galaxy, or while it shuts down, nothing changes: the shown agent stays and false
    // is returned.
    if (!galaxy || galaxy->ShuttingDown)
        return false;
    // A failed save blocks a switch to a different agent, which keeps the unsaved note on screen.
    // Showing the same agent again still goes on and refreshes it. Example: A is shown and its
    // save fails; ShowAgent(A) proceeds, ShowAgent(B) returns false.
    if (m_shown && !TrySave(m_shown) && m_shown != agent)
        return false;
    // Clear runs before m_shown changes; its guarded notes->clear() does not empty the old agent's
    // note.
    Clear();
    m_shown = agent;
    // A null agent leaves the window empty and counts as success.
    if (!agent)
        return true;
    for (const TPropRow& row : AgentPropertyRows(*agent))
        new QTreeWidgetItem(Props, { row.Name, row.Value });
    if (!keepSystem && agent->System)
        m_session.SelectSystem(agent->System);
    // Without a direct station pointer, the galaxy's lookup by StationID is passed on as it is.
    if (!keepStation)
        m_session.ShowStation(agent->Station ? agent->Station : galaxy->StationByID(agent->StationID), true);
    for (const TDistanceRow& row : DistanceRows(*galaxy, agent->System)) {
        auto* item = new QTreeWidgetItem(distList, { row.Character, row.ReportedSystem, row.Jumps });
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    // setPlainText raises textChanged; with m_refresh set, notesChange ignores it, so loading a
    // note is not an edit. The scope guard resets the flag on return.
    m_refresh = true;
    const auto done = qScopeGuard([this] { m_refresh = false; });
    notes->setPlainText(agent->Note);
    return true;
}

bool TAgentPropsForm::FormClose()
{
    // On a failed save the agent stays shown and false lets the caller stop closing.
    if (m_shown && !TrySave(m_shown))
        return false;
    m_shown = nullptr;
    Clear();
    return true;
}

void TAgentPropsForm::Clear()
{
    // notes->clear() raises textChanged, which would otherwise overwrite the shown agent's note
    // with empty text.
    m_refresh = true;
    const auto done = qScopeGuard([this] { m_refresh = false; });
    Props->clear();
    distList->clear();
    notes->clear();
}

void TAgentPropsForm::notesChange()
{
    if (m_refresh || !m_shown)
        return;
    // Each keystroke changes only the model's note; the database write happens later, through
    // TrySave.
    m_shown->Note = NoteText(notes);
}

void TAgentPropsForm::addMyAgentsClick()
{
    if (!m_shown)
        return;
    // The mark is set in the model first, so it stays set there even when the save fails and is
    // reported.
    m_shown->MyAgent = true;
    TrySave(m_shown);
}

void TAgentPropsForm::copyvaluetoclipboard1Click()
{
    const QTreeWidgetItem* item = Props->currentItem();
    // A current row that is not selected copies nothing.
    if (!item || !item->isSelected())
        return;
    edClipbrd->setText(item->text(1));
    edClipbrd->selectAll();
    edClipbrd->copy();
}

void TAgentPropsForm::CorporationInformation1Click()
{
    if (m_shown)
        m_session.ShowCorporationPage(m_shown->Corporation);
}

void TAgentPropsForm::FactionInformation1Click()
{
    if (m_shown)
        m_session.ShowFactionPage(m_shown->CorporationFaction());
}
