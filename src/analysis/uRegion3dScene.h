#pragma once
// The 3D region map's scene as plain data: a sphere and a label per system, one line per link
// (shared with its reverse), the camera, and picking by ray and sphere. The window only draws it,
// so every rule here runs in tests without a GPU.
#include "model/uGalaxy.h"

#include <QHash>
#include <QMatrix4x4>
#include <QPointF>
#include <QSize>
#include <QVector3D>
#include <QVector4D>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

// Anti-aliasing levels of the 3D view; their names are kept in vudoza.cfg ([OpenGL] AntiAliasing).
enum class TAntiAliasing { Default, None, x2, x2HQ, x4, x4HQ };
// "none", "2x", "2xhq", "4x", "4xhq" in any letter case; anything else the default.
TAntiAliasing AntiAliasingFromName(const QString& text);
QString AntiAliasingToName(TAntiAliasing level);
// Samples per pixel for the surface format; -1 leaves it to the platform.
int MultisampleCount(TAntiAliasing level);

enum class TJumpKind { InterRegion, InterConstellation, IntraConstellation };
TJumpKind JumpKindOf(const TSystem& from, const TSystem& to);

// A system's position in the scene: the normalised map coordinates mirrored about the galaxy's
// half extent, the height compressed three times.
QVector3D Placement(const TGalaxy& galaxy, const TSystem& system);

// 0x00BBGGRR as red, green, blue in 0..1 and alpha 1.
QVector4D SceneColour(TColor colour);

constexpr float SphereScale = 2000;
constexpr float SphereRadius = SphereScale / 2; // a unit-diameter sphere scaled
constexpr float RouteLineWidth = 3;

struct TSceneObject {
    enum class TKind { Sphere, Label, Line };
    TKind Kind = TKind::Sphere;
    QVector3D Position; // a line's first node
    QVector3D End; // a line's second node
    QVector4D Colour { 1, 1, 1, 1 };
    float Width = 1; // lines
    bool Visible = false;
    QString Text; // labels
    qint32 Tag = 0; // spheres: the system ID
    TSystem* System = nullptr; // spheres and labels: the system they stand for
};

// The camera: a position looking at a target, the world's y axis up.
struct TSceneCamera {
    QVector3D Position { 100000, 0, 0 };
    QVector3D Target;
    float FieldOfView = 45; // vertical, degrees

    // Orbits the target: pitch about the camera's right axis, turn about the up axis (degrees).
    void MoveAroundTarget(float pitch, float turn);
    // Moves camera and target together along the view's axes.
    void MoveInEyeSpace(float forward, float right, float up);
    // Scales the distance to the target.
    void AdjustDistanceToTarget(float ratio);

    QMatrix4x4 View() const;
    QMatrix4x4 Projection(QSize viewport) const;
    // The window point of a scene position; false when it lies behind the camera.
    bool ToScreen(const QVector3D& position, QSize viewport, QPointF& point) const;
    // The ray through a window point.
    void RayAt(QPointF point, QSize viewport, QVector3D& origin, QVector3D& direction) const;
};

// What the toggle buttons show.
struct TSceneToggles {
    bool Names = true;
    bool IntraCon = true;
    bool InterCon = true;
    bool InterReg = true;
    bool Route = true;
};

// What the view uploads: one instance per visible sphere, two vertices per visible line
// (thin lines first, then the route's).
struct TSphereInstance {
    QVector3D Position;
    QVector3D Colour;
};
struct TLineVertex {
    QVector3D Position;
    QVector3D Colour;
};

class TRegion3dScene {
public:
    // Writes nothing into the galaxy, so either may go first.
    explicit TRegion3dScene(TGalaxy* galaxy = nullptr);
    TRegion3dScene(const TRegion3dScene&) = delete;
    TRegion3dScene& operator=(const TRegion3dScene&) = delete;

    // Drops every object and the shown region; call on any galaxy change, as the lookups are keyed
    // by the systems' addresses.
    void SetGalaxy(TGalaxy* galaxy);
    TGalaxy* Galaxy() const { return m_galaxy; }

    TSceneToggles Toggles;
    TSceneCamera Camera;

    // Switches to region and places the camera; false (and nothing changes) when it is shown already.
    bool ShowRegion(TRegion* region, TSystem* focus = nullptr);
    // Re-applies the toggles, colours and route marks to the shown region.
    void RefreshScene();
    void HideAllObjects();
    // Moves the marker to object and aims the camera at the marker, or at the centre.
    void FocusOn(const TSceneObject* object, bool targetCentre);
    // Lights up (or restores) labels within three jumps and lines out of systems within two.
    void HighlightAround(TSystem* system, int depth, bool on);
    // The reset button: the camera back in front of the region's centre.
    void ResetView();

    // The nearest visible sphere on a ray, or at a window point; null for none.
    TSceneObject* Pick(const QVector3D& origin, const QVector3D& direction) const;
    TSceneObject* PickAt(QPointF point, QSize viewport) const;

    TRegion* CurrentRegion() const { return m_region; }
    float MinZ() const { return m_minZ; }
    const TSceneObject& CentreSphere() const { return m_centre; }
    const TSceneObject& MarkerSphere() const { return m_marker; }
    // Every sphere, label and line created so far, in creation order.
    const std::deque<TSceneObject>& Objects() const { return m_objects; }
    // Grows with every change the view must draw.
    quint64 Revision() const { return m_revision; }

    // A system's or link's objects once its region has been shown; null before.
    TSceneObject* SphereOf(const TSystem& system) const { return m_systemObjects.value(&system).Sphere; }
    TSceneObject* LabelOf(const TSystem& system) const { return m_systemObjects.value(&system).Label; }
    TSceneObject* LineOf(const TSystem& from, const TJump& jump) const;

    void CollectSpheres(std::vector<TSphereInstance>& out) const;
    // Returns how many of the vertices belong to thin lines.
    std::size_t CollectLines(std::vector<TLineVertex>& out) const;

private:
    // Returns the system's sphere.
    const TSceneObject& BuildSystemObjects(TSystem& system);
    void StyleLine(TSceneObject& line, const TSystem& from, const TJump& jump, bool on) const;
    bool KindShown(TJumpKind kind) const;
    void LoadColours();
    TSceneObject& NewObject(TSceneObject::TKind kind);

    struct TSystemObjects {
        TSceneObject* Sphere = nullptr;
        TSceneObject* Label = nullptr;
    };
    // Both ends, lower address first: a link and its reverse share one line.
    using TLinkKey = std::pair<const TSystem*, const TSystem*>;
    static TLinkKey LinkKey(const TSystem* a, const TSystem* b)
    {
        return std::less<>()(a, b) ? TLinkKey(a, b) : TLinkKey(b, a);
    }

    TGalaxy* m_galaxy = nullptr;
    TRegion* m_region = nullptr;
    float m_minZ = 0;
    TSceneObject m_centre;
    TSceneObject m_marker;
    std::deque<TSceneObject> m_objects; // stable addresses: the lookups point here
    std::vector<TSceneObject*> m_spheres; // the spheres among them, for picking
    // Kept here rather than in the model, which would pay for them in every system and jump.
    QHash<const TSystem*, TSystemObjects> m_systemObjects;
    QHash<TLinkKey, TSceneObject*> m_lines;
    quint64 m_revision = 0;
    QVector4D m_route, m_regionJump, m_constJump, m_sysJump;
};
