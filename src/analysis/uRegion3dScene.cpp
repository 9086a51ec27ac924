/*
 * Shows one region of the galaxy as a 3D scene: each system becomes a sphere and a label, and each
 * jump a line, all held in m_objects and found through m_systemObjects and m_lines. ShowRegion
 * hides everything, builds or reuses the region's objects, computes its centre and places the
 * camera; RefreshScene and HighlightAround restyle the objects without rebuilding them. Objects of
 * earlier regions are only hidden, and only SetGalaxy discards them. Each change bumps m_revision,
 * and a renderer reads visible spheres and lines through CollectSpheres and CollectLines.
 * TSceneCamera supplies the view, the projection, the screen mapping and the rays that Pick tests
 * against spheres.
 */
#include "analysis/uRegion3dScene.h"

#include "mapview/uColors.h"

#include <QQuaternion>
#include <QVector2D>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr float Largest = std::numeric_limits<float>::max();
constexpr QVector3D WorldUp { 0, 1, 0 };

struct TAntiAliasingName {
    TAntiAliasing Level;
    const char* Name;
};

// Both name conversions search this one table, so a level and its name stay paired.
constexpr std::array<TAntiAliasingName, 6> AntiAliasingNames { {
    { TAntiAliasing::None, "none" },
    { TAntiAliasing::x2, "2x" },
    { TAntiAliasing::x2HQ, "2xHQ" },
    { TAntiAliasing::x4, "4x" },
    { TAntiAliasing::x4HQ, "4xHQ" },
    { TAntiAliasing::Default, "default" },
} };

} // namespace

TAntiAliasing AntiAliasingFromName(const QString& text)
{
    // Case and surrounding blanks are ignored, so " 4XHQ " gives x4HQ; an unknown or empty name
    // gives Default.
    const QString name = text.trimmed().toLower();
    for (const TAntiAliasingName& entry : AntiAliasingNames)
        if (name == QString::fromLatin1(entry.Name).toLower())
            return entry.Level;
    return TAntiAliasing::Default;
}

QString AntiAliasingToName(TAntiAliasing level)
{
    for (const TAntiAliasingName& entry : AntiAliasingNames)
        if (entry.Level == level)
            return QString::fromLatin1(entry.Name);
    return QStringLiteral("default");
}

int MultisampleCount(TAntiAliasing level)
{
    // x2HQ and x4 both ask for 4 samples, and Default gives -1 rather than a count.
    switch (level) {
    case TAntiAliasing::None:
        return 0;
    case TAntiAliasing::x2:
        return 2;
    case TAntiAliasing::x2HQ:
    case TAntiAliasing::x4:
        return 4;
    case TAntiAliasing::x4HQ:
        return 8;
    case TAntiAliasing::Default:
        break;
    }
    return -1;
}

TJumpKind JumpKindOf(const TSystem& from, const TSystem& to)
{
    // The region is checked first, so a jump to another region is InterRegion whatever the
    // constellations.
    if (to.Region != from.Region)
        return TJumpKind::InterRegion;
    if (to.Constellation != from.Constellation)
        return TJumpKind::InterConstellation;
    return TJumpKind::IntraConstellation;
}

// Scene x comes from the galaxy's X half-extent against MapX, and scene y from its Z half-extent
// against MapY. Scene z comes from its Y half-extent against MapHeight, divided by 3 and rounded
// to a whole number; a normalised half-extent of 500 and MapHeight 200 give z = 100.
QVector3D Placement(const TGalaxy& galaxy, const TSystem& system)
{
    const Tdim& b = galaxy.Bounds;
    const double x = galaxy.NormaliseX(double(b.HalfExtentX())) - double(system.MapX);
    const double y = galaxy.NormaliseZ(double(b.HalfExtentZ())) - double(system.MapY);
    const double z
        = std::nearbyint((galaxy.NormaliseY(double(b.HalfExtentY())) - double(system.MapHeight)) / 3.0);
    return { float(x), float(y), float(z) };
}

QVector4D SceneColour(TColor colour)
{
    // The low byte is red, then green, then blue; alpha is always 1, so 0x0000FF gives (1, 0, 0,
    // 1).
    return { float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
        float((colour >> 16) & 0xFF) / 255.0f, 1.0f };
}

// ---------------------------------------------------------------- camera

void TSceneCamera::MoveAroundTarget(float pitch, float turn)
{
    // The turn about world up is applied first, then the pitch about the camera's right axis;
    // angles are in degrees, as QQuaternion takes them.
    QVector3D offset = QQuaternion::fromAxisAndAngle(WorldUp, turn).rotatedVector(Position - Target);
    const QVector3D right = QVector3D::crossProduct(-offset, WorldUp).normalized();
    // right is null when the offset lies along world up, and the pitch is then skipped. A pitch
    // that would bring the view within about 5.7 degrees of vertical is dropped, so only the turn
    // applies.
    if (!right.isNull()) {
        const QVector3D pitched = QQuaternion::fromAxisAndAngle(right, pitch).rotatedVector(offset);
        // Never over the pole, where the up axis would flip the picture.
        if (std::abs(QVector3D::dotProduct(pitched.normalized(), WorldUp)) < 0.995f)
            offset = pitched;
    }
    Position = Target + offset;
}

void TSceneCamera::MoveInEyeSpace(float forward, float right, float up)
{
    // Position and target move by the same delta, so the viewing direction is unchanged; when
    // looking straight up or down, the right axis falls back to x.
    const QVector3D f = (Target - Position).normalized();
    QVector3D r = QVector3D::crossProduct(f, WorldUp).normalized();
    if (r.isNull())
        r = { 1, 0, 0 };
    const QVector3D u = QVector3D::crossProduct(r, f);
    const QVector3D delta = f * forward + r * right + u * up;
    Position += delta;
    Target += delta;
}

void TSceneCamera::AdjustDistanceToTarget(float ratio)
{
    // Scales the offset from the fixed target: 0.5 halves the distance and 2 doubles it.
    Position = Target + (Position - Target) * ratio;
}

QMatrix4x4 TSceneCamera::View() const
{
    QMatrix4x4 view;
    const QVector3D f = (Target - Position).normalized();
    // Looking straight up or down, another axis serves as up.
    const bool vertical = std::abs(QVector3D::dotProduct(f, WorldUp)) > 0.999f;
    view.lookAt(Position, Target, vertical ? QVector3D(0, 0, 1) : WorldUp);
    return view;
}

QMatrix4x4 TSceneCamera::Projection(QSize viewport) const
{
    // The clip planes grow with the distance to the target. At 200000 the near plane is 2000 and
    // the far plane 6000000, while below 1000 the near plane stays at 10; a zero-height viewport
    // uses aspect 1.
    const float distance = std::max(1.0f, (Position - Target).length());
    const float aspect = viewport.height() > 0 ? float(viewport.width()) / float(viewport.height()) : 1.0f;
    QMatrix4x4 projection;
    projection.perspective(FieldOfView, aspect, std::max(10.0f, distance * 0.01f), distance * 20 + 2e6f);
    return projection;
}

bool TSceneCamera::ToScreen(const QVector3D& position, QSize viewport, QPointF& point) const
{
    const QVector4D clip = Projection(viewport) * View() * QVector4D(position, 1);
    // A w of 0 or less means the point is at or behind the camera plane and has no screen
    // position.
    if (clip.w() <= 0)
        return false;
    // Normalised x from -1 to 1 maps to 0 to width, and y is flipped because screen rows grow
    // downwards, so (0, 0) lands at the viewport's centre.
    point = { (clip.x() / clip.w() + 1) / 2 * viewport.width(),
        (1 - clip.y() / clip.w()) / 2 * viewport.height() };
    return true;
}

void TSceneCamera::RayAt(QPointF point, QSize viewport, QVector3D& origin, QVector3D& direction) const
{
    // Unprojects the point at the near (-1) and far (1) depth of the clip cube, so the ray starts
    // on the near plane; a viewport axis of size 0 uses its centre, 0.
    const QMatrix4x4 inverse = (Projection(viewport) * View()).inverted();
    const float x = viewport.width() > 0 ? float(2 * point.x() / viewport.width() - 1) : 0;
    const float y = viewport.height() > 0 ? float(1 - 2 * point.y() / viewport.height()) : 0;
    const QVector4D nearPoint = inverse * QVector4D(x, y, -1, 1);
    const QVector4D farPoint = inverse * QVector4D(x, y, 1, 1);
    origin = nearPoint.toVector3DAffine();
    direction = (farPoint.toVector3DAffine() - origin).normalized();
}

// ---------------------------------------------------------------- scene

TRegion3dScene::TRegion3dScene(TGalaxy* galaxy)
    : m_galaxy(galaxy)
{
    // Tag -1 marks the centre and the marker as no system, while spheres carry their system's ID.
    m_centre.Tag = m_marker.Tag = -1;
}

void TRegion3dScene::SetGalaxy(TGalaxy* galaxy)
{
    // Every object refers to systems of the previous galaxy, so all are dropped; clearing m_region
    // lets the next ShowRegion rebuild even for a region at the same address.
    m_systemObjects.clear();
    m_lines.clear();
    m_objects.clear();
    m_spheres.clear();
    m_region = nullptr;
    m_galaxy = galaxy;
    ++m_revision;
}

TSceneObject* TRegion3dScene::LineOf(const TSystem& from, const TJump& jump) const
{
    // Lines are keyed by the pair (from, target), so a jump without a target has no line.
    return jump.Target ? m_lines.value(LinkKey(&from, jump.Target)) : nullptr;
}

TSceneObject& TRegion3dScene::NewObject(TSceneObject::TKind kind)
{
    TSceneObject& object = m_objects.emplace_back();
    object.Kind = kind;
    // Spheres are also listed in m_spheres, so picking and collecting need not scan labels and
    // lines.
    if (kind == TSceneObject::TKind::Sphere)
        m_spheres.push_back(&object);
    return object;
}

void TRegion3dScene::LoadColours()
{
    // Without a galaxy or its colour scheme, a default TColorObj that lives for the program's life
    // supplies the colours.
    static TColorObj defaults;
    TColorObj& scheme = m_galaxy && m_galaxy->Colours ? *m_galaxy->Colours : defaults;
    m_route = SceneColour(scheme.GetColor(QStringLiteral("Route")));
    m_regionJump = SceneColour(scheme.GetColor(QStringLiteral("RegionJump")));
    m_constJump = SceneColour(scheme.GetColor(QStringLiteral("ConstJump")));
    m_sysJump = SceneColour(scheme.GetColor(QStringLiteral("SysJump")));
}

bool TRegion3dScene::ShowRegion(TRegion* region, TSystem* focus)
{
    // Showing the region already shown returns false and leaves the camera where the user put it.
    if (!m_galaxy || !region || region == m_region)
        return false;
    // m_minZ starts at the largest float, and each BuildSystemObjects call lowers it to the
    // smallest sphere z.
    m_minZ = Largest;
    m_region = region;
    LoadColours();
    HideAllObjects();

    QVector3D lo(Largest, Largest, Largest);
    QVector3D hi(-Largest, -Largest, -Largest);
    for (TSystem* system : region->Systems) {
        const QVector3D p = BuildSystemObjects(*system).Position;
        lo = { std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()) };
        hi = { std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()) };
    }
    // An empty region puts the box, its centre and the lowest z at the origin.
    if (region->Systems.empty()) {
        lo = hi = {};
        m_minZ = 0;
    }
    // Each value is half of a box side, rounded to a whole number: lo.x = -1000 and hi.x = 3001
    // give 2001, so the centre's x is 1001.
    const auto half = [](float a, float b) { return float(std::lround(std::abs(b - a) / 2)); };
    m_centre.Position = lo + QVector3D(half(lo.x(), hi.x()), half(lo.y(), hi.y()), half(lo.z(), hi.z()));

    // A focus system outside this region is ignored. The camera goes 2000 above and 200000 along z
    // below the lowest sphere, looking at the focus sphere or, failing that, at the region's
    // centre.
    const TSceneObject* sphere = focus && focus->Region == region ? SphereOf(*focus) : nullptr;
    if (sphere) {
        FocusOn(sphere, false);
        Camera.Position = { sphere->Position.x(), sphere->Position.y() + 2000, m_minZ - 200000 };
    } else {
        FocusOn(&m_centre, true);
        Camera.Position = { m_centre.Position.x(), m_centre.Position.y() + 2000, m_minZ - 200000 };
    }
    ++m_revision;
    return true;
}

const TSceneObject& TRegion3dScene::BuildSystemObjects(TSystem& system)
{
    // Objects are created once per system and reused when its region is shown again. Only colour,
    // visibility and m_minZ are refreshed each time; the position is never recomputed.
    TSystemObjects& objects = m_systemObjects[&system];
    TSceneObject* sphere = objects.Sphere;
    const bool created = sphere == nullptr;
    if (created) {
        sphere = &NewObject(TSceneObject::TKind::Sphere);
        sphere->Tag = system.ID;
        sphere->Position = Placement(*m_galaxy, system);
        sphere->System = &system;
        objects.Sphere = sphere;
    }
    // The region window may have changed the colour since the sphere was made.
    if (system.Region)
        sphere->Colour = SceneColour(system.Region->Colour);
    sphere->Visible = true;
    m_minZ = std::min(m_minZ, sphere->Position.z());

    if (created) {
        TSceneObject& label = NewObject(TSceneObject::TKind::Label);
        label.Position = sphere->Position + QVector3D(-1000, 1000, 0);
        label.Text = system.Name;
        label.System = &system;
        objects.Label = &label;
    }
    objects.Label->Visible = Toggles.Names;

    for (const TJump& jump : system.Jumps) {
        if (!jump.Target)
            continue;
        // Each direction of a jump has its own slot keyed by (system, target). A new line starts
        // at this sphere and ends at the target's sphere if that is built, else at the target's
        // computed placement, e.g. for a target in a region not yet shown.
        TSceneObject*& slot = m_lines[LinkKey(&system, jump.Target)];
        const bool isNew = slot == nullptr;
        if (isNew)
            slot = &NewObject(TSceneObject::TKind::Line);
        TSceneObject& line = *slot;
        StyleLine(line, system, jump, false);
        if (isNew) {
            line.Position = sphere->Position;
            const TSceneObject* end = SphereOf(*jump.Target);
            line.End = end ? end->Position : Placement(*m_galaxy, *jump.Target);
        }
    }
    return *sphere;
}

bool TRegion3dScene::KindShown(TJumpKind kind) const
{
    switch (kind) {
    case TJumpKind::InterRegion:
        return Toggles.InterReg;
    case TJumpKind::InterConstellation:
        return Toggles.InterCon;
    case TJumpKind::IntraConstellation:
        break;
    }
    return Toggles.IntraCon;
}

void TRegion3dScene::StyleLine(TSceneObject& line, const TSystem& from, const TJump& jump, bool on) const
{
    // Route styling wins when the route toggle is on and either direction of the jump lies on the
    // route: it gives route width and a line that is always visible. Otherwise the colour follows
    // the jump kind, the width is 1, and the line shows when highlighted (on) or when its kind is
    // toggled on.
    const TJump* back = jump.Target->JumpTo(&from);
    if (Toggles.Route && (jump.OnRoute || (back && back->OnRoute))) {
        line.Colour = m_route;
        line.Width = RouteLineWidth;
        line.Visible = true;
        return;
    }
    const TJumpKind kind = JumpKindOf(from, *jump.Target);
    line.Colour = kind == TJumpKind::InterRegion ? m_regionJump
        : kind == TJumpKind::InterConstellation  ? m_constJump
                                                 : m_sysJump;
    line.Width = 1;
    line.Visible = on || KindShown(kind);
}

void TRegion3dScene::RefreshScene()
{
    if (!m_region)
        return;
    LoadColours();
    // Restyles the current region's objects after a colour or toggle change, without rebuilding;
    // systems without a sphere are skipped.
    for (TSystem* system : m_region->Systems) {
        TSceneObject* sphere = SphereOf(*system);
        if (!sphere)
            continue;
        sphere->Visible = true;
        sphere->Colour = SceneColour(m_region->Colour);
        for (const TJump& jump : system->Jumps)
            if (TSceneObject* line = LineOf(*system, jump))
                StyleLine(*line, *system, jump, false);
        if (TSceneObject* label = LabelOf(*system))
            label->Visible = Toggles.Names;
    }
    ++m_revision;
}

void TRegion3dScene::HideAllObjects()
{
    // Objects are hidden, not removed, so a later ShowRegion can reuse them.
    for (TSceneObject& object : m_objects)
        object.Visible = false;
    m_centre.Visible = m_marker.Visible = false;
    ++m_revision;
}

void TRegion3dScene::FocusOn(const TSceneObject* object, bool targetCentre)
{
    if (!object)
        return;
    // The marker always moves to the object, while the camera target goes to the region centre
    // instead when targetCentre is set.
    m_marker.Position = object->Position;
    Camera.Target = targetCentre ? m_centre.Position : m_marker.Position;
    ++m_revision;
}

void TRegion3dScene::HighlightAround(TSystem* system, int depth, bool on)
{
    // Starting at depth 0, labels are set for systems up to three jumps away, and lines for jumps
    // leaving systems up to two jumps away. With on false, labels fall back to the Names toggle
    // and lines to their kind toggles. Systems outside the shown region end the recursion there,
    // and a system reached along several paths is visited each time.
    if (!system || !m_region || system->Region != m_region)
        return;
    if (TSceneObject* label = LabelOf(*system))
        label->Visible = on || Toggles.Names;
    ++m_revision;
    if (depth >= 3)
        return;
    for (const TJump& jump : system->Jumps)
        if (TSceneObject* line = LineOf(*system, jump))
            StyleLine(*line, *system, jump, on);
    for (const TJump& jump : system->Jumps)
        HighlightAround(jump.Target, depth + 1, on);
}

void TRegion3dScene::ResetView()
{
    if (!m_region)
        return;
    // Unlike ShowRegion, this puts the camera 100000 below the lowest z and also moves the marker
    // to the centre.
    FocusOn(&m_centre, false);
    Camera.Position = { m_centre.Position.x(), m_centre.Position.y() + 2000, m_minZ - 100000 };
}

TSceneObject* TRegion3dScene::Pick(const QVector3D& origin, const QVector3D& direction) const
{
    const QVector3D d = direction.normalized();
    TSceneObject* nearest = nullptr;
    float best = Largest;
    for (TSceneObject* sphere : m_spheres) {
        if (!sphere->Visible)
            continue;
        // |origin + t d - centre| = radius, d of unit length.
        const QVector3D oc = origin - sphere->Position;
        // Substituting gives t² + 2bt + c = 0 with b = oc·d and c = |oc|² − r². For origin (0, 0,
        // -10), d = (0, 0, 1), a sphere at the origin and r = 2, this gives b = -10, c = 96,
        // discriminant 4 and t = 8, a hit at z = -2.
        const float b = QVector3D::dotProduct(oc, d);
        const float c = oc.lengthSquared() - SphereRadius * SphereRadius;
        const float discriminant = b * b - c;
        if (discriminant < 0)
            continue;
        const float root = std::sqrt(discriminant);
        float t = -b - root;
        if (t < 0)
            t = -b + root; // the ray starts inside the sphere
        // Only hits ahead of the origin count, and the smallest t wins, so the front sphere along
        // the ray is picked.
        if (t >= 0 && t < best) {
            best = t;
            nearest = sphere;
        }
    }
    return nearest;
}

TSceneObject* TRegion3dScene::PickAt(QPointF point, QSize viewport) const
{
    QVector3D origin, direction;
    Camera.RayAt(point, viewport, origin, direction);
    return Pick(origin, direction);
}

void TRegion3dScene::CollectSpheres(std::vector<TSphereInstance>& out) const
{
    out.clear();
    // Only visible spheres are sent, and the colour's alpha is dropped.
    for (const TSceneObject* sphere : m_spheres)
        if (sphere->Visible)
            out.push_back({ sphere->Position, sphere->Colour.toVector3D() });
}

std::size_t TRegion3dScene::CollectLines(std::vector<TLineVertex>& out) const
{
    out.clear();
    std::size_t thin = 0;
    // Two passes put every thin line (width 1 or less) before every wide one, and each line adds
    // two vertices. The return value is the vertex count of the thin part, so 3 thin lines and 1
    // route line give 8 vertices and return 6.
    for (bool wide : { false, true }) {
        for (const TSceneObject& object : m_objects)
            if (object.Kind == TSceneObject::TKind::Line && object.Visible && (object.Width > 1) == wide) {
                out.push_back({ object.Position, object.Colour.toVector3D() });
                out.push_back({ object.End, object.Colour.toVector3D() });
            }
        if (!wide)
            thin = out.size();
    }
    return thin;
}
