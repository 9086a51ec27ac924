/*
 * Builds a TRegion3dScene over a two-region test galaxy without any window. It checks how systems
 * are placed in world space, and which sphere, label and line objects ShowRegion creates or
 * reuses. It also checks how toggles, route marks and hover highlights style those objects, and
 * how picking, the camera and anti-aliasing names behave. Tests call ShowRegion, change Toggles or
 * OnRoute flags, and call RefreshScene before reading objects back through SphereOf, LabelOf and
 * LineOf. Objects survive region switches and are only hidden, so pointers taken earlier stay
 * comparable; SetGalaxy(nullptr) drops them all.
 */
#include "analysis/uRegion3dScene.h"
#include "scenefixture.h"

#include <QTest>

namespace {

// Counts hidden objects too, because Objects() holds every object created so far, not just the
// shown region's.
int CountKind(const TRegion3dScene& scene, TSceneObject::TKind kind)
{
    int count = 0;
    for (const TSceneObject& object : scene.Objects())
        count += object.Kind == kind ? 1 : 0;
    return count;
}

} // namespace

// Two regions: Alpha (constellations A1: a1 a2 a3 in a row, A2: a4) and Beta (b1). Gates
// a1-a2, a2-a3 (inside A1), a3-a4 (between constellations), a4-b1 (between regions).
class TestRegion3dScene : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void regionAtNegativeXIsCentred();
    void objectsCreatedOnceAndReused();
    void sameRegionKeepsCamera();
    void linkDrawnOnceAndOneWayGateOwnLine();
    void gateAddedLaterKeepsTheOtherLines();
    void togglesHideByKindRouteStays();
    void routeMarksAppliedOnRefresh();
    void hoverNeighbourhoodAndRestore();
    void pickingNearestVisibleSphere();
    void pickingAtWindowPoint();
    void cameraOrbitAndPanKeepDistance();
    void antiAliasingNames_data();
    void antiAliasingNames();
    void galaxyChangeClearsSlots();

private:
    const TSceneObject& LineOf(TSystem* from, TSystem* to) const;

    std::unique_ptr<TSceneGalaxy> m_g;
    std::unique_ptr<TRegion3dScene> m_scene;
    TRegion *alpha = nullptr, *beta = nullptr;
    TSystem *a1 = nullptr, *a2 = nullptr, *a3 = nullptr, *a4 = nullptr, *b1 = nullptr;
};

void TestRegion3dScene::init()
{
    m_g = std::make_unique<TSceneGalaxy>();
    alpha = m_g->Region("Alpha", 0x00FF00);
    beta = m_g->Region("Beta");
    TConstellation* c1 = m_g->Constellation(alpha, "A1");
    TConstellation* c2 = m_g->Constellation(alpha, "A2");
    TConstellation* c3 = m_g->Constellation(beta, "B1");
    a1 = m_g->System(c1, "a1", 60, 10);
    a2 = m_g->System(c1, "a2", 70, 20);
    a3 = m_g->System(c1, "a3", 80, 30);
    a4 = m_g->System(c2, "a4", 90, 40);
    b1 = m_g->System(c3, "b1", 10, 90);
    m_g->Gate(a1, a2);
    m_g->Gate(a2, a3);
    m_g->Gate(a3, a4);
    m_g->Gate(a4, b1);
    // The scene gets the galaxy at construction, but builds nothing until the first ShowRegion.
    m_scene = std::make_unique<TRegion3dScene>(&m_g->galaxy);
}

void TestRegion3dScene::cleanup()
{
    m_g.reset(); // first: the scene must not touch a galaxy that is gone
    m_scene.reset();
}

const TSceneObject& TestRegion3dScene::LineOf(TSystem* from, TSystem* to) const
{
    // A missing line aborts the run with qFatal naming both systems, so callers can take a
    // reference. The jump itself must exist, because JumpTo's result is dereferenced.
    const TSceneObject* line = m_scene->LineOf(*from, *from->JumpTo(to));
    if (!line)
        qFatal("no line from %s to %s", qPrintable(from->Name), qPrintable(to->Name));
    return *line;
}

void TestRegion3dScene::placement_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("y");
    QTest::addColumn<QVector3D>("expected");

    // N(H) is 500000 on x and z; on the height axis 500000 as well, so z = (500000 - mh) / 3.
    QTest::newRow("origin corner") << 0.0 << 0.0 << 0.0 << QVector3D(500000, 500000, 166667);
    // The rows fit x' = 500000 - 10000 * x on both map axes, so 60 becomes -100000. The height
    // column gives (500000 - y * 500000 / 45) / 3, so y = 30 gives (500000 - 333333) / 3 = 55556.
    QTest::newRow("centre") << 50.0 << 50.0 << 45.0 << QVector3D(0, 0, 0);
    QTest::newRow("far corner") << 100.0 << 100.0 << 90.0 << QVector3D(-500000, -500000, -166667);
    QTest::newRow("height one third") << 50.0 << 50.0 << 30.0 << QVector3D(0, 0, 55556);
}

void TestRegion3dScene::placement()
{
    QFETCH(double, x);
    QFETCH(double, z);
    QFETCH(double, y);
    QFETCH(QVector3D, expected);
    // Arguments go to the fixture in the columns' x, z, y order; the new system p sits in A1.
    TSystem* s = m_g->System(m_g->galaxy.Constellations.Find("A1"), "p", x, z, y);
    QCOMPARE(Placement(m_g->galaxy, *s), expected);
}

void TestRegion3dScene::regionAtNegativeXIsCentred()
{
    // Alpha's spheres lie at x -100000 .. -400000: the centre is half way, not pulled to 0.
    QVERIFY(m_scene->ShowRegion(alpha));
    QCOMPARE(m_scene->SphereOf(*a1)->Position.x(), -100000.0f);
    // a1..a4 have x values 60..90, which give -100000..-400000 with midpoint -250000. Their second
    // values 10..40 give 400000..100000 with midpoint 250000.
    QCOMPARE(m_scene->CentreSphere().Position, QVector3D(-250000, 250000, 0));
    QVERIFY(!m_scene->CentreSphere().Visible);
    QCOMPARE(m_scene->Camera.Target, m_scene->CentreSphere().Position);
    // The camera looks at the centre from 2000 units above it and at z -200000, the same offset
    // sameRegionKeepsCamera checks for a focused system.
    QCOMPARE(m_scene->Camera.Position, QVector3D(-250000, 252000, -200000));
    QCOMPARE(m_scene->MinZ(), 0.0f);
}

void TestRegion3dScene::objectsCreatedOnceAndReused()
{
    QVERIFY(m_scene->ShowRegion(alpha));
    // 4 spheres, 4 labels, 4 lines (a4-b1 too, towards the other region).
    QCOMPARE(CountKind(*m_scene, TSceneObject::TKind::Sphere), 4);
    QCOMPARE(CountKind(*m_scene, TSceneObject::TKind::Label), 4);
    QCOMPARE(CountKind(*m_scene, TSceneObject::TKind::Line), 4);
    TSceneObject* sphere = m_scene->SphereOf(*a1);
    TSceneObject* crossing = m_scene->LineOf(*a4, *a4->JumpTo(b1));

    // Switching to Beta hides Alpha's objects rather than deleting them. The a4-b1 line is shared
    // by both directions and stays visible because it touches Beta.
    QVERIFY(m_scene->ShowRegion(beta));
    QVERIFY(!sphere->Visible);
    QVERIFY(m_scene->SphereOf(*b1)->Visible);
    QCOMPARE(m_scene->LineOf(*b1, *b1->JumpTo(a4)), crossing); // shared with the reverse
    QVERIFY(crossing->Visible);
    QVERIFY(m_scene->ShowRegion(alpha));
    // Returning adds nothing new: Alpha's 12 objects plus Beta's sphere and label. b1's only line
    // already existed.
    QCOMPARE(int(m_scene->Objects().size()), 4 + 4 + 4 + 2);
    QCOMPARE(m_scene->SphereOf(*a1), sphere);
    QVERIFY(sphere->Visible);
    QVERIFY(!m_scene->SphereOf(*b1)->Visible);
}

void TestRegion3dScene::sameRegionKeepsCamera()
{
    // With a focus system, the camera targets that system's sphere and stands 2000 above it at z
    // -200000.
    QVERIFY(m_scene->ShowRegion(alpha, a2));
    const QVector3D a2Position = m_scene->SphereOf(*a2)->Position;
    QCOMPARE(m_scene->Camera.Target, a2Position);
    QCOMPARE(m_scene->Camera.Position, a2Position + QVector3D(0, 2000, -200000 - a2Position.z()));
    m_scene->Camera.MoveAroundTarget(10, 20);
    const TSceneCamera moved = m_scene->Camera;
    const quint64 revision = m_scene->Revision();

    // ShowRegion returns false for the region already shown. The new focus a4 is then ignored, and
    // the camera, marker position and Revision all stay as they were.
    QVERIFY(!m_scene->ShowRegion(alpha, a4));
    QCOMPARE(m_scene->Camera.Position, moved.Position);
    QCOMPARE(m_scene->Camera.Target, moved.Target);
    QCOMPARE(m_scene->MarkerSphere().Position, a2Position);
    QCOMPARE(m_scene->Revision(), revision);
}

void TestRegion3dScene::linkDrawnOnceAndOneWayGateOwnLine()
{
    // a5 joins A1 with a gate that runs only from a5 to a1, added before Alpha is first shown.
    TSystem* a5 = m_g->System(m_g->galaxy.Constellations.Find("A1"), "a5", 65, 15);
    m_g->Gate(a5, a1, false);
    QVERIFY(m_scene->ShowRegion(alpha));
    // Both directions of a two-way gate map to one line object, so Alpha has 4 shared lines plus
    // the one-way a5-a1 line: 5.
    QCOMPARE(m_scene->LineOf(*a1, *a1->JumpTo(a2)), m_scene->LineOf(*a2, *a2->JumpTo(a1)));
    QCOMPARE(CountKind(*m_scene, TSceneObject::TKind::Line), 5);
    // A one-way line runs from its source sphere to its target sphere.
    const TSceneObject& oneWay = LineOf(a5, a1);
    QCOMPARE(oneWay.Position, m_scene->SphereOf(*a5)->Position);
    QCOMPARE(oneWay.End, m_scene->SphereOf(*a1)->Position);
    // The far end of a line into a region not built yet lies where its sphere will be.
    QCOMPARE(LineOf(a4, b1).End, Placement(m_g->galaxy, *b1));
}

void TestRegion3dScene::gateAddedLaterKeepsTheOtherLines()
{
    QVERIFY(m_scene->ShowRegion(alpha));
    const TSceneObject* kept = &LineOf(a1, a2);
    m_g->Gate(a1, a3); // the galaxy rebuilds its link array
    QVERIFY(m_scene->ShowRegion(beta));
    QVERIFY(m_scene->ShowRegion(alpha));
    QCOMPARE(&LineOf(a1, a2), kept);
    QCOMPARE(&LineOf(a2, a1), kept);
    QCOMPARE(&LineOf(a1, a3), &LineOf(a3, a1));
    QVERIFY(&LineOf(a1, a3) != kept);
    QCOMPARE(CountKind(*m_scene, TSceneObject::TKind::Line), 5);
    QVERIFY(LineOf(a1, a3).Visible);
}

void TestRegion3dScene::togglesHideByKindRouteStays()
{
    a2->JumpTo(a1)->OnRoute = true; // one direction marked: the shared line is on the route
    QVERIFY(m_scene->ShowRegion(alpha));
    // Route lines are cyan with width 3. Other lines take a colour by kind: inside a
    // constellation, between constellations, or between regions.
    const QVector4D route = SceneColour(0x00FFFF);
    QCOMPARE(LineOf(a1, a2).Colour, route);
    QCOMPARE(LineOf(a1, a2).Width, 3.0f);
    QCOMPARE(LineOf(a2, a3).Colour, SceneColour(0x804000));
    QCOMPARE(LineOf(a3, a4).Colour, SceneColour(0xC08000));
    QCOMPARE(LineOf(a4, b1).Colour, SceneColour(0x4080FF));

    // Toggle changes take effect only on RefreshScene. A route line stays visible while its kind
    // is hidden.
    m_scene->Toggles.IntraCon = false;
    m_scene->RefreshScene();
    QVERIFY(LineOf(a1, a2).Visible);
    QVERIFY(!LineOf(a2, a3).Visible);
    QVERIFY(LineOf(a3, a4).Visible);
    QVERIFY(LineOf(a4, b1).Visible);

    // Turning names off hides labels but leaves spheres shown.
    m_scene->Toggles.InterCon = false;
    m_scene->Toggles.InterReg = false;
    m_scene->Toggles.Names = false;
    m_scene->RefreshScene();
    QVERIFY(!LineOf(a3, a4).Visible);
    QVERIFY(!LineOf(a4, b1).Visible);
    QVERIFY(LineOf(a1, a2).Visible);
    QVERIFY(!m_scene->LabelOf(*a1)->Visible);
    QVERIFY(m_scene->SphereOf(*a1)->Visible);

    // Without the route toggle the route line is an ordinary line of its kind.
    m_scene->Toggles.Route = false;
    m_scene->RefreshScene();
    QVERIFY(!LineOf(a1, a2).Visible);
    QCOMPARE(LineOf(a1, a2).Width, 1.0f);
    QCOMPARE(LineOf(a1, a2).Colour, SceneColour(0x804000));

    std::vector<TLineVertex> vertices;
    // Toggles go back to their defaults, and a3-a4 joins a1-a2, which has been marked since the
    // start of the test. CollectLines writes thin-line vertices first and returns their count: 2
    // thin lines give 4. The route lines follow as vertices 4..7.
    m_scene->Toggles = {};
    m_scene->RefreshScene();
    a3->JumpTo(a4)->OnRoute = true;
    m_scene->Toggles.Route = true;
    m_scene->RefreshScene();
    QCOMPARE(m_scene->CollectLines(vertices), std::size_t(4)); // two thin lines first
    QCOMPARE(vertices.size(), std::size_t(8));
    QCOMPARE(vertices[4].Colour, route.toVector3D());
}

void TestRegion3dScene::routeMarksAppliedOnRefresh()
{
    // OnRoute flags are read only on RefreshScene. Flipping a2-a3 on and then off restyles it to
    // width 3 cyan and back to width 1.
    QVERIFY(m_scene->ShowRegion(alpha));
    QCOMPARE(LineOf(a2, a3).Width, 1.0f);
    a2->JumpTo(a3)->OnRoute = true;
    m_scene->RefreshScene();
    QCOMPARE(LineOf(a2, a3).Width, 3.0f);
    QCOMPARE(LineOf(a2, a3).Colour, SceneColour(0x00FFFF));
    a2->JumpTo(a3)->OnRoute = false;
    m_scene->RefreshScene();
    QCOMPARE(LineOf(a2, a3).Width, 1.0f);
}

void TestRegion3dScene::hoverNeighbourhoodAndRestore()
{
    // A chain a1 .. a9 inside one constellation, names and inner jumps switched off.
    auto* g = m_g.get();
    // Gamma holds a chain g0..g5 in one constellation, with gates between neighbours. Names and
    // intra-constellation lines start hidden, so only the highlight can show them.
    TRegion* gamma = g->Region("Gamma");
    TConstellation* c = g->Constellation(gamma, "G1");
    std::vector<TSystem*> chain;
    for (int i = 0; i < 6; ++i)
        chain.push_back(g->System(c, QStringLiteral("g%1").arg(i), 20 + i, 20));
    for (int i = 0; i + 1 < 6; ++i)
        g->Gate(chain[i], chain[i + 1]);
    m_scene->Toggles.Names = false;
    m_scene->Toggles.IntraCon = false;
    // Alpha is built and then hidden before Gamma is shown. The last check relies on this: a1's
    // label exists yet stays hidden.
    QVERIFY(m_scene->ShowRegion(alpha));
    QVERIFY(m_scene->ShowRegion(gamma));

    const auto labelShown = [&](int i) { return m_scene->LabelOf(*chain[i])->Visible; };
    const auto lineShown = [&](int i) { return LineOf(chain[i], chain[i + 1]).Visible; };
    // Highlighting g0 shows labels up to three jumps away (g0..g3) and the lines g0-g1 through
    // g2-g3. g3-g4 and g4's label stay hidden.
    m_scene->HighlightAround(chain[0], 0, true);
    for (int i = 0; i <= 3; ++i)
        QVERIFY2(labelShown(i), qPrintable(QString::number(i)));
    QVERIFY(!labelShown(4));
    QVERIFY(lineShown(0) && lineShown(1) && lineShown(2));
    QVERIFY(!lineShown(3));

    // Another system: the first neighbourhood goes back to the toggles' state.
    m_scene->HighlightAround(chain[0], 0, false);
    // After g0 is released, highlighting g5 shows g2..g5 and the lines g2-g3 through g4-g5. g0 and
    // g1 fall back to the hidden state their toggles give.
    m_scene->HighlightAround(chain[5], 0, true);
    QVERIFY(!labelShown(0) && !labelShown(1));
    QVERIFY(labelShown(2) && labelShown(5));
    QVERIFY(!lineShown(0) && !lineShown(1));
    QVERIFY(lineShown(2) && lineShown(4));

    // A system of another region lights up nothing.
    m_scene->HighlightAround(a1, 0, true);
    QVERIFY(!m_scene->LabelOf(*a1)->Visible);
}

void TestRegion3dScene::pickingNearestVisibleSphere()
{
    QVERIFY(m_scene->ShowRegion(alpha));
    // Pick casts a ray from a start point along a direction. A ray 900 sideways from a1 still hits
    // its sphere and one at 1100 misses, so the hit radius lies between the two.
    const QVector3D p1 = m_scene->SphereOf(*a1)->Position;
    const QVector3D down(0, 0, 1);
    QCOMPARE(m_scene->Pick(p1 - QVector3D(0, 0, 50000), down), m_scene->SphereOf(*a1));
    QCOMPARE(m_scene->Pick(p1 - QVector3D(900, 0, 50000), down), m_scene->SphereOf(*a1)); // near the rim
    QVERIFY(!m_scene->Pick(p1 - QVector3D(1100, 0, 50000), down));
    QVERIFY(!m_scene->Pick(p1 + QVector3D(0, 0, 50000), down)); // behind the ray's start

    // Two spheres on one ray: the nearer one; a hidden sphere is never hit.
    TSystem* behind = m_g->System(m_g->galaxy.Constellations.Find("A1"), "behind", 60, 10, 0);
    QVERIFY(m_scene->ShowRegion(beta));
    QVERIFY(m_scene->ShowRegion(alpha));
    const TSceneObject* far = m_scene->SphereOf(*behind);
    QCOMPARE(far->Position.x(), p1.x());
    QVERIFY(far->Position.z() > p1.z());
    QCOMPARE(m_scene->Pick(p1 - QVector3D(0, 0, 50000), down), m_scene->SphereOf(*a1));
    // From beyond the far sphere looking back along -z, far is now the nearer hit.
    QCOMPARE(m_scene->Pick(far->Position + QVector3D(0, 0, 50000), -down), far);
    QVERIFY(m_scene->ShowRegion(beta));
    // Once Alpha is hidden, the same ray hits nothing.
    QVERIFY(!m_scene->Pick(p1 - QVector3D(0, 0, 50000), down));
}

void TestRegion3dScene::pickingAtWindowPoint()
{
    // PickAt inverts ToScreen: each sphere projected into a 640x480 viewport is picked back at
    // that point. a3 is the focus, so it projects to the centre (320, 240).
    QVERIFY(m_scene->ShowRegion(alpha, a3));
    const QSize viewport(640, 480);
    for (TSystem* s : { a1, a2, a3, a4 }) {
        QPointF point;
        QVERIFY(m_scene->Camera.ToScreen(m_scene->SphereOf(*s)->Position, viewport, point));
        QCOMPARE(m_scene->PickAt(point, viewport), m_scene->SphereOf(*s));
    }
    // The focused system is the camera's target: in the middle.
    QPointF centre;
    QVERIFY(m_scene->Camera.ToScreen(m_scene->SphereOf(*a3)->Position, viewport, centre));
    QVERIFY2(qAbs(centre.x() - 320) < 0.01, qPrintable(QString::number(centre.x())));
    QVERIFY(qAbs(centre.y() - 240) < 0.01);
    QVERIFY(!m_scene->PickAt(QPointF(5, 5), viewport));
}

void TestRegion3dScene::cameraOrbitAndPanKeepDistance()
{
    // Target (10, 20, 30) and position (10, 2020, -199970) give the offset (0, 2000, -200000), a
    // distance of about 200010.
    TSceneCamera camera;
    camera.Target = { 10, 20, 30 };
    camera.Position = { 10, 2020, -199970 };
    const float distance = (camera.Position - camera.Target).length();
    // Orbiting keeps the distance to within a relative 1e-4. MoveInEyeSpace then shifts position
    // and target together, keeping their offset. AdjustDistanceToTarget(1 / 1.1) scales the
    // distance by that factor.
    camera.MoveAroundTarget(30, 45);
    QVERIFY(qAbs((camera.Position - camera.Target).length() - distance) < distance * 1e-4f);
    QVERIFY(camera.Position.x() != 10.0f);
    const QVector3D offset = camera.Position - camera.Target;
    camera.MoveInEyeSpace(0, 500, 300);
    QVERIFY((camera.Position - camera.Target - offset).length() < 1);
    QVERIFY(camera.Target != QVector3D(10, 20, 30));
    camera.AdjustDistanceToTarget(1 / 1.1f);
    QVERIFY(qAbs((camera.Position - camera.Target).length() - distance / 1.1f) < distance * 1e-4f);
}

void TestRegion3dScene::antiAliasingNames_data()
{
    // Names are parsed regardless of case and saved in one canonical form. The rows give 2x 2
    // samples and 4x 4; 2xHQ gives 4 and 4xHQ 8, double the plain counts. none gives 0, and any
    // unknown or empty name reads as default with -1.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("samples");

    QTest::newRow("4x") << "4x"
                        << "4x" << 4;
    QTest::newRow("2x") << "2x"
                        << "2x" << 2;
    QTest::newRow("2xhq") << "2xhq"
                          << "2xHQ" << 4;
    QTest::newRow("4XHQ") << "4XHQ"
                          << "4xHQ" << 8;
    QTest::newRow("none") << "None"
                          << "none" << 0;
    QTest::newRow("unknown") << "8x"
                             << "default" << -1;
    QTest::newRow("empty") << ""
                           << "default" << -1;
}

void TestRegion3dScene::antiAliasingNames()
{
    QFETCH(QString, name);
    const TAntiAliasing level = AntiAliasingFromName(name);
    QTEST(AntiAliasingToName(level), "saved");
    QTEST(MultisampleCount(level), "samples");
    // Parsing the saved name returns the same level, default included.
    QCOMPARE(AntiAliasingFromName(AntiAliasingToName(level)), level);
}

void TestRegion3dScene::galaxyChangeClearsSlots()
{
    // Dropping the galaxy removes every object and lookup slot. SphereOf, LabelOf and LineOf then
    // return null for the old systems, and ShowRegion refuses while no galaxy is attached.
    QVERIFY(m_scene->ShowRegion(alpha));
    m_scene->SetGalaxy(nullptr);
    QVERIFY(!m_scene->SphereOf(*a1) && !m_scene->LabelOf(*a1) && !m_scene->LineOf(*a1, *a1->JumpTo(a2)));
    QVERIFY(m_scene->Objects().empty());
    QVERIFY(!m_scene->CurrentRegion());
    QVERIFY(!m_scene->ShowRegion(alpha)); // no galaxy, nothing to show
}

// The scene needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRegion3dScene)
#include "tst_region3dscene.moc"
