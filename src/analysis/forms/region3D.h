#pragma once
// The 3D region map: one region's systems as spheres with their names, its gates as lines by
// kind and the route emphasised; orbit, pan and zoom with the mouse, hover to light up a
// neighbourhood, click to inspect. The scene lives in TRegion3dScene; the OpenGL view only draws
// it, and without a usable OpenGL context the window says so and everything else still works.
#include "analysis/uRegion3dScene.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class TRegion3dView;
class TSession;

class TRegion3dForm : public QWidget {
    Q_OBJECT
public:
    explicit TRegion3dForm(TSession& session, QWidget* parent = nullptr);
    ~TRegion3dForm() override;

    // Switches to region (a focus system of it centred); the same region changes nothing.
    void ShowRegion(TRegion* region, TSystem* focus = nullptr);
    // The toggles and the route's marks applied again to the shown region.
    void RefreshScene();
    void FocusOn(const TSceneObject* object, bool inspect, bool targetCentre);
    void HighlightAround(TSystem* system, int depth, bool on);
    void SetAntiAliasingByName(const QString& text);
    QString AntiAliasingName() const;

    const TRegion3dScene& Scene() const { return m_scene; }
    TRegion* CurrentRegion() const { return m_scene.CurrentRegion(); }
    // Why the 3D view cannot be shown; empty while it can.
    QString OpenGLProblem() const { return m_problem; }
    // The widget the scene is drawn in, or the notice in its place.
    QWidget* Viewer() const;

    // Mouse handling as the viewer forwards it (window points in the viewer).
    void sceneviewerMouseDown(
        Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint point);
    void sceneviewerMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint point);
    void sceneviewerMouseUp(Qt::MouseButton button, QPoint point);
    void FormMouseWheel(int delta);

    TSceneObject* PressedObject = nullptr;
    TSceneObject* SelectedObject = nullptr;
    TSceneObject* HoveredObject = nullptr;
    int LastX = 0, LastY = 0;

    // Components.
    QWidget* Panel1;
    QToolButton *btnDrawNames, *btnIntraCon, *btnInterCon, *btnInterReg, *btnDrawRoute;
    QWidget* Panel2;
    QToolButton* btnReset;
    QWidget* sceneviewer; // hosts the OpenGL view or the notice
    QMenu* PopupMenu1;
    QAction* Selecton2DMap1;
    QAction* AddtoRoutePlanner1;

public slots:
    void btnToggleClick();
    void btnResetClick();
    void Selecton2DMap1Click();
    void AddtoRoutePlanner1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void GalaxyChanged(TGalaxy* galaxy);
    void CreateViewer();
    void ShowNotice(const QString& problem);
    void SyncToggles();
    void SceneChanged();
    TSystem* PressedSystem() const;

    TSession& m_session;
    TRegion3dScene m_scene;
    TAntiAliasing m_antiAliasing = TAntiAliasing::x2;
    QString m_problem;
    TRegion3dView* m_view = nullptr;
    QLabel* m_notice = nullptr;
    QPoint m_pressPoint;
};
