/*
 * Drives a shown TRegion3dForm through its public commands and simulated mouse input, and checks
 * the resulting scene objects, camera, window title and session signals. The form is built on a
 * session attached to a five-system test galaxy. Each test gets a fresh galaxy, session and form
 * from init, which builds the route graph and marks loading complete before the form exists.
 * cleanup destroys the form, then the session, then the galaxy. ScreenPoint and LineOf turn
 * systems into window coordinates and gate-line objects, so tests can aim mouse events at spheres
 * and inspect the lines that result.
 */
#include "analysis/forms/region3D.h"
#include "app/uSession.h"
#include "routing/uDijkstra.h"
#include "routing/uLoaders.h"
#include "scenefixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Alpha: a1 - a2 - a3 in one constellation, a4 in another; Beta: b1, gated to a4.
class TestRegion3dForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutOpenGLTheWindowSaysSo();
    void followsSelectionOnceLoaded();
    void routeRecalculationRestylesAtOnce();
    void toggleButtonsHideByKind();
    void hoverAndClickThroughTheMouse();
    void popupCommandsActOnPressedSphere();
    void wheelZooms();
    void antiAliasingRoundTrip();

private:
    QPoint ScreenPoint(TSystem* system) const;
    const TSceneObject& LineOf(TSystem* from, TSystem* to) const;

    // Declared in creation order. cleanup resets them explicitly in the reverse order, so the form
    // goes before its session and the session before the galaxy it is attached to.
    std::unique_ptr<TSceneGalaxy> m_g;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TRegion3dForm> m_form;
    TRegion *alpha = nullptr, *beta = nullptr;
    TSystem *a1 = nullptr, *a2 = nullptr, *a3 = nullptr, *a4 = nullptr, *b1 = nullptr;
};

void TestRegion3dForm::init()
{
    m_g = std::make_unique<TSceneGalaxy>();
    alpha = m_g->Region("Alpha");
    beta = m_g->Region("Beta");
    TConstellation* c1 = m_g->Constellation(alpha, "A1");
    TConstellation* c2 = m_g->Constellation(alpha, "A2");
    TConstellation* c3 = m_g->Constellation(beta, "B1");
    a1 = m_g->System(c1, "甲一", 60, 10);
    a2 = m_g->System(c1, "a2", 70, 20);
    a3 = m_g->System(c1, "a3", 80, 30);
    a4 = m_g->System(c2, "a4", 90, 40);
    b1 = m_g->System(c3, "b1", 10, 90);
    m_g->Gate(a1, a2);
    m_g->Gate(a2, a3);
    m_g->Gate(a3, a4);
    m_g->Gate(a4, b1);
    // The graph is built and resumed, and LoadComplete is set, before the session sees the galaxy.
    // followsSelectionOnceLoaded shows that the form ignores selections while LoadComplete is
    // false.
    BuildRouteGraph(m_g->galaxy, {});
    m_g->galaxy.Graph->SetSuspended(false);
    m_g->galaxy.LoadComplete = true;
    m_session = std::make_unique<TSession>();
    m_session->AttachGalaxy(&m_g->galaxy);
    m_form = std::make_unique<TRegion3dForm>(*m_session);
    m_form->show();
    // Fails init unless the window gets exposed. Later tests project spheres into
    // sceneviewer->size() and send mouse events to those points.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestRegion3dForm::cleanup()
{
    m_form.reset();
    m_session.reset();
    m_g.reset();
}

const TSceneObject& TestRegion3dForm::LineOf(TSystem* from, TSystem* to) const
{
    // Both the jump from `from` towards `to` and its line must exist, because both pointers are
    // dereferenced directly. For a two-way gate either direction yields the same shared line.
    return *m_form->Scene().LineOf(*from, *from->JumpTo(to));
}

QPoint TestRegion3dForm::ScreenPoint(TSystem* system) const
{
    QPointF point;
    // Projects the sphere's world position through the scene camera into the viewer's current
    // size. A sphere behind the camera aborts the whole run with qFatal rather than failing one
    // test.
    if (!m_form->Scene().Camera.ToScreen(
            m_form->Scene().SphereOf(*system)->Position, m_form->sceneviewer->size(), point))
        qFatal("%s is behind the camera", qPrintable(system->Name));
    return point.toPoint();
}

void TestRegion3dForm::withoutOpenGLTheWindowSaysSo()
{
    // The tests run on the offscreen platform, which has no display for OpenGL.
    QVERIFY(!m_form->OpenGLProblem().isEmpty());
    // Without OpenGL, the viewer slot holds a QLabel notice.
    auto* notice = qobject_cast<QLabel*>(m_form->Viewer());
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->text().contains("cannot be shown"), qPrintable(notice->text()));
    // Before any region is shown, the title is the fixed base title; showing a region replaces it
    // with one naming the region.
    QCOMPARE(m_form->windowTitle(), QStringLiteral("立体星图"));
    // The scene and the window's commands still work.
    m_form->ShowRegion(alpha);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("3D Region Map - Alpha"));
    // Reset works even without a GL surface, placing the camera 100000 units below the scene's
    // minimum z.
    m_form->btnResetClick();
    QCOMPARE(m_form->Scene().Camera.Position.z(), m_form->Scene().MinZ() - 100000);

    // The variable is set only around construction, so the check happens in the constructor, and
    // the reported problem names the variable.
    qputenv("QORMAP_NO_OPENGL", "1");
    TRegion3dForm other(*m_session);
    qunsetenv("QORMAP_NO_OPENGL");
    QVERIFY(other.OpenGLProblem().contains("QORMAP_NO_OPENGL"));
}

void TestRegion3dForm::followsSelectionOnceLoaded()
{
    // With LoadComplete false a selection leaves the form without a region. The same selection
    // after loading completes moves the form to Alpha and aims the camera at a2's sphere.
    m_g->galaxy.LoadComplete = false;
    m_session->SelectSystem(a2);
    QVERIFY(!m_form->CurrentRegion());

    m_g->galaxy.LoadComplete = true;
    m_session->SelectSystem(a2);
    QCOMPARE(m_form->CurrentRegion(), alpha);
    QCOMPARE(m_form->Scene().Camera.Target, m_form->Scene().SphereOf(*a2)->Position);
    m_session->ShowRegion(beta);
    QCOMPARE(m_form->CurrentRegion(), beta);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("3D Region Map - Beta"));

    // A new galaxy empties the view.
    m_session->AttachGalaxy(nullptr);
    // Detaching the galaxy clears the current region, drops b1's sphere and restores the base
    // title.
    QVERIFY(!m_form->CurrentRegion());
    QVERIFY(!m_form->Scene().SphereOf(*b1));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("立体星图"));
}

void TestRegion3dForm::routeRecalculationRestylesAtOnce()
{
    m_form->ShowRegion(alpha);
    // Width 1 marks an ordinary line and width 3 a route line. Setting start and end makes the
    // session plan a1-a2-a3, and the lines restyle with no explicit refresh.
    QCOMPARE(LineOf(a1, a2).Width, 1.0f);
    m_session->SetStart(a1);
    m_session->SetEnd(a3);
    // Either direction's OnRoute may carry the mark, since a two-way gate shares one line.
    QVERIFY(a1->JumpTo(a2)->OnRoute || a2->JumpTo(a1)->OnRoute);
    QCOMPARE(LineOf(a1, a2).Width, 3.0f);
    QCOMPARE(LineOf(a2, a3).Colour, SceneColour(0x00FFFF));
    // a3-a4 lies outside the a1-to-a3 route and stays thin.
    QCOMPARE(LineOf(a3, a4).Width, 1.0f);
    m_session->ClearPlan();
    QCOMPARE(LineOf(a1, a2).Width, 1.0f);
}

void TestRegion3dForm::toggleButtonsHideByKind()
{
    m_form->ShowRegion(alpha);
    m_session->SetStart(a1);
    m_session->SetEnd(a2);
    // Each click flips one kind toggle. Intra-constellation hides a2-a3 but not the route line
    // a1-a2, and inter-constellation hides a3-a4. Turning the route toggle off then leaves a1-a2
    // under the intra-constellation kind, which is already hidden.
    m_form->btnIntraCon->click();
    QVERIFY(!LineOf(a2, a3).Visible);
    QVERIFY(LineOf(a1, a2).Visible); // on the route
    QVERIFY(LineOf(a3, a4).Visible);
    m_form->btnInterCon->click();
    QVERIFY(!LineOf(a3, a4).Visible);
    m_form->btnDrawRoute->click();
    QVERIFY(!LineOf(a1, a2).Visible);
    m_form->btnDrawNames->click();
    QVERIFY(!m_form->Scene().LabelOf(*a1)->Visible);
    // Re-enabling intra-constellation shows a1-a2 again, but as an ordinary width-1 line, because
    // the route toggle is still off.
    m_form->btnIntraCon->click();
    QVERIFY(LineOf(a1, a2).Visible);
    QCOMPARE(LineOf(a1, a2).Width, 1.0f);
}

void TestRegion3dForm::hoverAndClickThroughTheMouse()
{
    m_form->btnDrawNames->click(); // names off: only the hover shows them
    m_form->ShowRegion(alpha, a1);
    QVERIFY(!m_form->Scene().LabelOf(*a4)->Visible);
    // Hovering a1's sphere shows the labels of the systems near a1 in this region, a4 included at
    // three jumps.
    m_form->sceneviewerMouseMove(Qt::NoButton, Qt::NoModifier, ScreenPoint(a1));
    QCOMPARE(m_form->HoveredObject, m_form->Scene().SphereOf(*a1));
    for (TSystem* s : { a1, a2, a3, a4 })
        QVERIFY2(m_form->Scene().LabelOf(*s)->Visible, qPrintable(s->Name));
    m_form->sceneviewerMouseMove(Qt::NoButton, Qt::NoModifier, QPoint(2, 2)); // empty space keeps it
    QVERIFY(m_form->Scene().LabelOf(*a4)->Visible);

    QSignalSpy selected(m_session.get(), &TSession::SystemSelected);
    // A left press on a sphere selects its system through the session, makes that sphere the
    // selected object and recentres the camera on it, all without leaving Alpha.
    m_form->sceneviewerMouseDown(Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, ScreenPoint(a3));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected[0][0].value<TSystem*>(), a3);
    QCOMPARE(m_form->SelectedObject, m_form->Scene().SphereOf(*a3));
    QCOMPARE(m_form->Scene().Camera.Target, m_form->Scene().SphereOf(*a3)->Position);
    QCOMPARE(m_form->CurrentRegion(), alpha);
    // Left drag orbits about the target.
    const float distance = (m_form->Scene().Camera.Position - m_form->Scene().Camera.Target).length();
    const QVector3D before = m_form->Scene().Camera.Position;
    m_form->sceneviewerMouseMove(Qt::LeftButton, Qt::NoModifier, ScreenPoint(a3) + QPoint(30, 10));
    QVERIFY(m_form->Scene().Camera.Position != before);
    // Orbiting changes the position but keeps the eye-to-target distance within one unit.
    QVERIFY(qAbs((m_form->Scene().Camera.Position - m_form->Scene().Camera.Target).length() - distance) < 1);
    // A press on empty space selects nothing.
    m_form->sceneviewerMouseDown(Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(m_form->PressedObject, m_form->Scene().SphereOf(*a3));
}

void TestRegion3dForm::popupCommandsActOnPressedSphere()
{
    m_form->ShowRegion(alpha, a2);
    // Popup commands act on PressedObject; with nothing pressed, adding to the planner leaves the
    // plan empty.
    m_form->AddtoRoutePlanner1->trigger(); // nothing pressed yet
    QCOMPARE(m_session->Plan().Count(), 0);
    m_form->sceneviewerMouseDown(Qt::RightButton, Qt::RightButton, Qt::NoModifier, ScreenPoint(a2));
    QCOMPARE(m_form->PressedObject, m_form->Scene().SphereOf(*a2));
    QVERIFY(!m_form->SelectedObject); // the right button inspects nothing
    m_form->AddtoRoutePlanner1->trigger();
    QCOMPARE(m_session->Plan().Count(), 1);
    QCOMPARE(m_session->Plan().Systems()[0], a2);
    QSignalSpy view(m_session.get(), &TSession::ViewChanged);
    // The 2D-map command emits exactly one ViewChanged from the session.
    m_form->Selecton2DMap1->trigger();
    QCOMPARE(view.count(), 1);
}

void TestRegion3dForm::wheelZooms()
{
    m_form->ShowRegion(alpha);
    const TSceneCamera& camera = m_form->Scene().Camera;
    const float distance = (camera.Position - camera.Target).length();
    // A delta of 120 divides the eye-to-target distance by 1.1, e.g. 200000 becomes about 181818,
    // and -120 multiplies it back.
    m_form->FormMouseWheel(120);
    QVERIFY(qAbs((camera.Position - camera.Target).length() - distance / 1.1f) < 1);
    m_form->FormMouseWheel(-120);
    QVERIFY(qAbs((camera.Position - camera.Target).length() - distance) < 1);
}

void TestRegion3dForm::antiAliasingRoundTrip()
{
    // The default level is named 2x. Names match regardless of case ("2XHQ" reads back as 2xHQ),
    // and an unknown name falls back to default.
    QCOMPARE(m_form->AntiAliasingName(), QStringLiteral("2x"));
    m_form->SetAntiAliasingByName("4x");
    QCOMPARE(m_form->AntiAliasingName(), QStringLiteral("4x"));
    m_form->SetAntiAliasingByName("2XHQ");
    QCOMPARE(m_form->AntiAliasingName(), QStringLiteral("2xHQ"));
    m_form->SetAntiAliasingByName("sixteen");
    QCOMPARE(m_form->AntiAliasingName(), QStringLiteral("default"));
}

// The form is a widget, so the test needs a full QApplication.
QTEST_MAIN(TestRegion3dForm)
#include "tst_region3dform.moc"
