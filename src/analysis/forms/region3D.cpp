/*
 * Shows one region as a 3D scene. The form owns m_scene, which holds the camera, toggles and
 * objects. TRegion3dView, an OpenGL widget, draws the scene, and its child TLabelOverlay paints
 * the system names on top. The view re-uploads sphere instances and line vertices only when the
 * scene's Revision differs from the revision it last uploaded. Session signals call ShowRegion or
 * RefreshScene. Mouse events on the viewer reach the form through its event filter, which drives
 * picking, highlighting, camera moves and the popup menu. When ProbeOpenGL finds a problem, or the
 * view reports one while initialising, a QLabel notice takes the view's place.
 */
#include "analysis/forms/region3D.h"

#include "app/uSession.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// QT_TRANSLATE_NOOP only marks the text under the form's context. The tr() calls at the points of
// use do the translation.
const char* const InitialCaption = QT_TRANSLATE_NOOP("TRegion3dForm", "立体星图");

// Why no OpenGL view can be made here; empty when one can. Platforms without a display (the
// offscreen one of the tests, the minimal one) have nothing to show it on.
QString ProbeOpenGL()
{
    // The checks run from cheapest to costliest: the environment switch, then the platform name,
    // then a real context.
    if (qEnvironmentVariableIsSet("QORMAP_NO_OPENGL"))
        return QStringLiteral("switched off by QORMAP_NO_OPENGL");
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return QStringLiteral("the \"%1\" platform has no display for OpenGL").arg(platform);
    // A throwaway context on an offscreen surface reports the version actually obtained, which can
    // differ from the one requested.
    QOpenGLContext context;
    if (!context.create())
        return QStringLiteral("no OpenGL context can be created");
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return QStringLiteral("the OpenGL context cannot be used");
    const QSurfaceFormat format = context.format();
    const bool es = context.isOpenGLES();
    // The same threshold as in initializeGL: desktop OpenGL 3.3 or OpenGL ES 3.0. For example,
    // desktop 3.2 gives the message "...3.3 or later is needed, 3.2 found".
    const bool recent = es ? format.version() >= qMakePair(3, 0) : format.version() >= qMakePair(3, 3);
    context.doneCurrent();
    if (!recent)
        return QStringLiteral("OpenGL %1 3.%2 or later is needed, %3.%4 found")
            .arg(es ? QStringLiteral("ES") : QString(), es ? QStringLiteral("0") : QStringLiteral("3"))
            .arg(format.majorVersion())
            .arg(format.minorVersion());
    return {};
}

// A sphere of unit radius, 8 slices and 8 stacks, as positions (also its normals) and triangles.
void SphereMesh(std::vector<QVector3D>& vertices, std::vector<quint16>& indices)
{
    // There are 9 rings of 9 points, 81 vertices in all. The first and last points of each ring
    // coincide at theta 0 and 2π. Each point lies on the unit sphere, so its position doubles as
    // its normal.
    constexpr int slices = 8, stacks = 8;
    for (int stack = 0; stack <= stacks; ++stack) {
        const double phi = std::numbers::pi * stack / stacks;
        for (int slice = 0; slice <= slices; ++slice) {
            const double theta = 2 * std::numbers::pi * slice / slices;
            vertices.emplace_back(float(std::sin(phi) * std::cos(theta)), float(std::cos(phi)),
                float(std::sin(phi) * std::sin(theta)));
        }
    }
    for (int stack = 0; stack < stacks; ++stack)
        for (int slice = 0; slice < slices; ++slice) {
            // a is the point (stack, slice) and b is the same slice one stack further. Each quad
            // becomes two triangles, giving 8 × 8 × 6 = 384 indices, well within quint16.
            const auto a = quint16(stack * (slices + 1) + slice);
            const auto b = quint16(a + slices + 1);
            indices.insert(indices.end(), { a, b, quint16(a + 1), quint16(a + 1), b, quint16(b + 1) });
        }
}

// Attribute 0 is the shared mesh. Attributes 1 and 2 come once per sphere instance, through the
// divisor set in initializeGL. The mesh is scaled by the radius uniform and moved to the
// instance's offset.
const char* SphereVertexShader = R"(
layout(location = 0) in vec3 vertex;
layout(location = 1) in vec3 offset;
layout(location = 2) in vec3 colour;
uniform mat4 mvp;
uniform float radius;
out vec3 vColour;
out vec3 vNormal;
void main()
{
    vColour = colour;
    vNormal = vertex;
    gl_Position = mvp * vec4(offset + vertex * radius, 1.0);
})";

// Shading is 35% ambient plus up to 65% diffuse, using the interpolated mesh normal against the
// light uniform.
const char* SphereFragmentShader = R"(
in vec3 vColour;
in vec3 vNormal;
uniform vec3 light;
out vec4 fragColour;
void main()
{
    float diffuse = max(dot(normalize(vNormal), light), 0.0);
    fragColour = vec4(vColour * (0.35 + 0.65 * diffuse), 1.0);
})";

// Lines carry one colour per vertex. Both ends take the model-view-projection matrix as the
// spheres do.
const char* LineVertexShader = R"(
layout(location = 0) in vec3 vertex;
layout(location = 1) in vec3 colour;
uniform mat4 mvp;
out vec3 vColour;
void main()
{
    vColour = colour;
    gl_Position = mvp * vec4(vertex, 1.0);
})";

const char* LineFragmentShader = R"(
in vec3 vColour;
out vec4 fragColour;
void main()
{
    fragColour = vec4(vColour, 1.0);
})";

} // namespace

// The names over the view: upright text painted by Qt on top of the OpenGL picture.
class TLabelOverlay : public QWidget {
public:
    // The overlay lets mouse events pass through to the GL view and paints no background, so the
    // picture beneath stays visible.
    TLabelOverlay(const TRegion3dScene& scene, QWidget* parent)
        : QWidget(parent)
        , m_scene(scene)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_scene.CurrentRegion())
            DrawLabels(size());
    }

private:
    // Names upright on the screen, beside their sphere's projected edge so that none covers it.
    void DrawLabels(QSize viewport)
    {
        const TSceneCamera& camera = m_scene.Camera;
        const QVector3D forward = (camera.Target - camera.Position).normalized();
        // This is the focal length in pixels. For a viewport 480 high and a 60° field of view it
        // is 240 / tan 30° ≈ 415.7.
        const float focal
            = float(viewport.height()) / 2 / std::tan(qDegreesToRadians(camera.FieldOfView) / 2);
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::white);
        const int ascent = painter.fontMetrics().ascent();
        for (const TSceneObject& object : m_scene.Objects()) {
            if (object.Kind != TSceneObject::TKind::Label || !object.Visible || !object.System)
                continue;
            const TSceneObject* sphere = m_scene.SphereOf(*object.System);
            QPointF centre;
            // Depth is measured along the viewing direction. A sphere at or behind the camera gets
            // no label.
            const float depth = QVector3D::dotProduct(sphere->Position - camera.Position, forward);
            if (depth <= 0 || !camera.ToScreen(sphere->Position, viewport, centre))
                continue;
            // The sphere's screen radius shrinks with depth: halving the depth doubles it.
            const float radius = SphereRadius * focal / depth;
            // The label starts 3 px right of the sphere's edge. Its baseline sits half an ascent
            // below the sphere's top, which vertically centres the text on the top edge.
            painter.drawText(
                QPointF(centre.x() + radius + 3, centre.y() - radius + ascent / 2.0), object.Text);
        }
    }

    const TRegion3dScene& m_scene;
};

// Draws the scene: instanced spheres, the lines from one vertex buffer, and over them the names
// at their spheres' screen positions. Reports a context it cannot use through OnFailure.
class TRegion3dView : public QOpenGLWidget, protected QOpenGLExtraFunctions {
public:
    // The surface format must be set before the surface exists. A negative MultisampleCount leaves
    // the default sample count.
    TRegion3dView(const TRegion3dScene& scene, TAntiAliasing antiAliasing, QWidget* parent)
        : QOpenGLWidget(parent)
        , m_scene(scene)
    {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setDepthBufferSize(24);
        if (MultisampleCount(antiAliasing) >= 0)
            format.setSamples(MultisampleCount(antiAliasing));
        setFormat(format);
        setMouseTracking(true);
        setFocusPolicy(Qt::WheelFocus);
        m_labels = new TLabelOverlay(scene, this);
    }

    ~TRegion3dView() override
    {
        // Without a completed initializeGL there is nothing to free. GL objects need their context
        // current to be destroyed.
        if (!m_ready)
            return;
        makeCurrent();
        m_sphereVao.destroy();
        m_lineVao.destroy();
        for (QOpenGLBuffer* buffer : { &m_mesh, &m_indices, &m_instances, &m_lines })
            buffer->destroy();
        doneCurrent();
    }

    std::function<void(const QString&)> OnFailure;

protected:
    void initializeGL() override
    {
        initializeOpenGLFunctions();
        const bool es = context()->isOpenGLES();
        const QSurfaceFormat f = context()->format();
        // The probe tested a separate context, so this widget's own context is checked again.
        if (f.version() < (es ? qMakePair(3, 0) : qMakePair(3, 3))) {
            Fail(QStringLiteral("OpenGL %1.%2 is too old for the 3D view")
                     .arg(f.majorVersion())
                     .arg(f.minorVersion()));
            return;
        }
        // The shader sources have no #version line, so one is prepended here. ES also needs a
        // default float precision for the fragment shader.
        const QByteArray header = es ? "#version 300 es\nprecision mediump float;\n" : "#version 330\n";
        if (!Build(m_sphereProgram, header, SphereVertexShader, SphereFragmentShader)
            || !Build(m_lineProgram, header, LineVertexShader, LineFragmentShader))
            return;

        std::vector<QVector3D> vertices;
        std::vector<quint16> indices;
        SphereMesh(vertices, indices);
        m_indexCount = int(indices.size());

        // The sphere VAO records attribute 0 from the mesh, the bound index buffer, and attributes
        // 1 and 2 from the instance buffer. The instance buffer stays empty until Upload fills it.
        m_sphereVao.create();
        m_sphereVao.bind();
        m_mesh.create();
        m_mesh.bind();
        m_mesh.allocate(vertices.data(), int(vertices.size() * sizeof(QVector3D)));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QVector3D), nullptr);
        m_indices.create();
        m_indices.bind();
        m_indices.allocate(indices.data(), int(indices.size() * sizeof(quint16)));
        m_instances.create();
        m_instances.setUsagePattern(QOpenGLBuffer::DynamicDraw);
        m_instances.bind();
        for (GLuint attribute : { 1u, 2u }) {
            glEnableVertexAttribArray(attribute);
            glVertexAttribPointer(attribute, 3, GL_FLOAT, GL_FALSE, sizeof(TSphereInstance),
                reinterpret_cast<void*>(attribute == 1 ? offsetof(TSphereInstance, Position)
                                                       : offsetof(TSphereInstance, Colour)));
            // A divisor of 1 advances the offset and colour once per sphere rather than once per
            // vertex.
            glVertexAttribDivisor(attribute, 1);
        }
        m_sphereVao.release();

        // The line VAO reads positions and colours interleaved from one buffer.
        m_lineVao.create();
        m_lineVao.bind();
        m_lines.create();
        m_lines.setUsagePattern(QOpenGLBuffer::DynamicDraw);
        m_lines.bind();
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TLineVertex),
            reinterpret_cast<void*>(offsetof(TLineVertex, Position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(TLineVertex),
            reinterpret_cast<void*>(offsetof(TLineVertex, Colour)));
        m_lineVao.release();
        m_ready = true;
        // A new context has empty buffers. Resetting the mark to its starting value makes the next
        // paint compare it with the scene's revision afresh.
        m_uploaded = ~quint64(0);
    }

    void paintGL() override
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The view is still cleared to black when nothing can or should be drawn.
        if (!m_ready || !m_scene.CurrentRegion())
            return;
        if (m_uploaded != m_scene.Revision())
            Upload();
        const QSize viewport = size();
        const TSceneCamera& camera = m_scene.Camera;
        const QMatrix4x4 mvp = camera.Projection(viewport) * camera.View();
        glEnable(GL_DEPTH_TEST);

        if (m_sphereCount > 0) {
            m_sphereProgram.bind();
            m_sphereProgram.setUniformValue("mvp", mvp);
            m_sphereProgram.setUniformValue("radius", SphereRadius);
            // The light points from the target towards the camera, tilted upward and normalised,
            // so faces towards the viewer and the top are lit.
            m_sphereProgram.setUniformValue("light",
                ((camera.Position - camera.Target).normalized() + QVector3D(0, 0.7f, 0)).normalized());
            m_sphereVao.bind();
            glDrawElementsInstanced(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_SHORT, nullptr, m_sphereCount);
            m_sphereVao.release();
            m_sphereProgram.release();
        }
        if (m_lineVertices > 0) {
            m_lineProgram.bind();
            m_lineProgram.setUniformValue("mvp", mvp);
            m_lineVao.bind();
            glLineWidth(1);
            // CollectLines returns how many leading vertices are thin. With 14 vertices of which
            // 10 are thin, vertices 0–9 are drawn at width 1 and 10–13 at RouteLineWidth.
            glDrawArrays(GL_LINES, 0, GLsizei(m_thinVertices));
            if (m_lineVertices > m_thinVertices) {
                glLineWidth(RouteLineWidth);
                glDrawArrays(GL_LINES, GLsizei(m_thinVertices), GLsizei(m_lineVertices - m_thinVertices));
                glLineWidth(1);
            }
            m_lineVao.release();
            m_lineProgram.release();
        }
        glDisable(GL_DEPTH_TEST);
        // Labels are repainted after every frame so they follow the camera.
        m_labels->update();
    }

    // The overlay always covers the whole view, so label positions match the GL viewport.
    void resizeGL(int width, int height) override { m_labels->setGeometry(0, 0, width, height); }

private:
    void Fail(const QString& problem)
    {
        if (OnFailure)
            OnFailure(problem);
    }

    bool Build(
        QOpenGLShaderProgram& program, const QByteArray& header, const char* vertex, const char* fragment)
    {
        if (program.addShaderFromSourceCode(QOpenGLShader::Vertex, header + vertex)
            && program.addShaderFromSourceCode(QOpenGLShader::Fragment, header + fragment) && program.link())
            return true;
        // The shader log is passed on so the notice shows the compiler's message.
        Fail(QStringLiteral("the 3D view's shaders do not build: %1").arg(program.log()));
        return false;
    }

    void Upload()
    {
        // Both buffers are reallocated at their new size on each upload. The counts used by
        // paintGL are taken from the same data.
        m_scene.CollectSpheres(m_sphereData);
        m_sphereCount = GLsizei(m_sphereData.size());
        m_instances.bind();
        m_instances.allocate(m_sphereData.data(), int(m_sphereData.size() * sizeof(TSphereInstance)));
        m_thinVertices = m_scene.CollectLines(m_lineData);
        m_lineVertices = m_lineData.size();
        m_lines.bind();
        m_lines.allocate(m_lineData.data(), int(m_lineData.size() * sizeof(TLineVertex)));
        m_lines.release();
        m_uploaded = m_scene.Revision();
    }

    const TRegion3dScene& m_scene;
    TLabelOverlay* m_labels = nullptr;
    QOpenGLShaderProgram m_sphereProgram, m_lineProgram;
    QOpenGLVertexArrayObject m_sphereVao, m_lineVao;
    QOpenGLBuffer m_mesh { QOpenGLBuffer::VertexBuffer };
    QOpenGLBuffer m_indices { QOpenGLBuffer::IndexBuffer };
    QOpenGLBuffer m_instances { QOpenGLBuffer::VertexBuffer };
    QOpenGLBuffer m_lines { QOpenGLBuffer::VertexBuffer };
    std::vector<TSphereInstance> m_sphereData;
    std::vector<TLineVertex> m_lineData;
    int m_indexCount = 0;
    GLsizei m_sphereCount = 0;
    std::size_t m_lineVertices = 0, m_thinVertices = 0;
    quint64 m_uploaded = ~quint64(0);
    bool m_ready = false;
};

// ---------------------------------------------------------------------------------------------

TRegion3dForm::TRegion3dForm(TSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("Region3dForm"));
    setWindowTitle(tr(InitialCaption));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(640, 520);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(28);
    // Every toggle starts checked, and any click refreshes the scene with all toggle states at
    // once.
    const auto toggle = [this](const char* name, const QString& text, const QString& hint) {
        auto* button = new QToolButton(Panel1);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setCheckable(true);
        button->setChecked(true);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, &TRegion3dForm::btnToggleClick);
        return button;
    };
    btnDrawNames = toggle("btnDrawNames", tr("名称"), tr("显示星系名"));
    btnIntraCon = toggle("btnIntraCon", tr("星座内"), tr("显示星座内跳跃"));
    btnInterCon = toggle("btnInterCon", tr("星座间"), tr("显示星座间跳跃"));
    btnInterReg = toggle("btnInterReg", tr("星域间"), tr("显示星域间跳跃"));
    btnDrawRoute = toggle("btnDrawRoute", tr("航线"), tr("显示航线"));
    // Panel2 follows the stretch, so the reset button sits at the right edge.
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    btnReset = new QToolButton(Panel2);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnReset->setText(tr("重置"));
    btnReset->setToolTip(tr("重置视角"));
    btnReset->setStatusTip(tr("重置视角"));
    btnReset->setAutoRaise(true);
    connect(btnReset, &QToolButton::clicked, this, &TRegion3dForm::btnResetClick);

    auto* right = new QHBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(btnReset);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setSpacing(1);
    for (QToolButton* b : { btnDrawNames, btnIntraCon, btnInterCon, btnInterReg, btnDrawRoute })
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(Panel2);

    // A black host whose layout receives the GL view or the notice, whichever is in use.
    sceneviewer = new QWidget(this);
    sceneviewer->setObjectName(QStringLiteral("sceneviewer"));
    sceneviewer->setAutoFillBackground(true);
    QPalette black = sceneviewer->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    sceneviewer->setPalette(black);
    auto* host = new QVBoxLayout(sceneviewer);
    host->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(sceneviewer, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Selecton2DMap1 = PopupMenu1->addAction(tr("在平面星图上选择"));
    Selecton2DMap1->setObjectName(QStringLiteral("Selecton2DMap1"));
    AddtoRoutePlanner1 = PopupMenu1->addAction(tr("添加到航线"));
    AddtoRoutePlanner1->setObjectName(QStringLiteral("AddtoRoutePlanner1"));
    connect(Selecton2DMap1, &QAction::triggered, this, &TRegion3dForm::Selecton2DMap1Click);
    connect(AddtoRoutePlanner1, &QAction::triggered, this, &TRegion3dForm::AddtoRoutePlanner1Click);

    // The probe runs once. A non-empty problem shows the notice, and showEvent then never creates
    // a view.
    m_problem = ProbeOpenGL();
    if (!m_problem.isEmpty())
        ShowNotice(m_problem);

    connect(&m_session, &TSession::GalaxyChanged, this, &TRegion3dForm::GalaxyChanged);
    connect(&m_session, &TSession::SystemSelected, this, [this](TSystem* system) {
        const TGalaxy* galaxy = m_session.Galaxy();
        // Until the galaxy has finished loading, selection and region signals change nothing here.
        if (system && galaxy && galaxy->LoadComplete)
            ShowRegion(system->Region, system);
    });
    connect(&m_session, &TSession::RegionShown, this, [this](TRegion* region) {
        const TGalaxy* galaxy = m_session.Galaxy();
        if (galaxy && galaxy->LoadComplete)
            ShowRegion(region);
    });
    connect(&m_session, &TSession::RouteChanged, this, &TRegion3dForm::RefreshScene);
    connect(&m_session, &TSession::ColoursChanged, this, &TRegion3dForm::RefreshScene);
    // Picks up a galaxy the session already holds when the form is created.
    GalaxyChanged(m_session.Galaxy());
}

// The scene's objects go before the view that draws them, and both before the galaxy.
TRegion3dForm::~TRegion3dForm()
{
    // The view and its overlay hold references to m_scene. Deleting the view in the destructor's
    // body runs before any member is destroyed.
    delete m_view;
    m_view = nullptr;
}

QWidget* TRegion3dForm::Viewer() const
{
    // Without a view this is the notice, which is null if none was ever shown.
    return m_view ? static_cast<QWidget*>(m_view) : static_cast<QWidget*>(m_notice);
}

void TRegion3dForm::GalaxyChanged(TGalaxy* galaxy)
{
    // These pointers refer to scene objects that SetGalaxy replaces, so they are dropped first.
    PressedObject = SelectedObject = HoveredObject = nullptr;
    m_scene.SetGalaxy(galaxy);
    setWindowTitle(tr(InitialCaption));
    SceneChanged();
}

void TRegion3dForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The view is made on the first show, not in the constructor. After a failure m_problem is
    // set, so it is not made again.
    if (!m_view && m_problem.isEmpty())
        CreateViewer();
}

void TRegion3dForm::CreateViewer()
{
    delete m_view;
    m_view = new TRegion3dView(m_scene, m_antiAliasing, sceneviewer);
    m_view->setObjectName(QStringLiteral("sceneview"));
    // Mouse events on the view go through eventFilter on the form.
    m_view->installEventFilter(this);
    m_view->OnFailure = [this](const QString& problem) {
        // Not while the view is inside its own initialisation.
        QTimer::singleShot(0, this, [this, problem] {
            // Recording the problem stops showEvent from building a failing view again.
            m_problem = problem;
            delete m_view;
            m_view = nullptr;
            ShowNotice(problem);
        });
    };
    sceneviewer->layout()->addWidget(m_view);
}

void TRegion3dForm::ShowNotice(const QString& problem)
{
    // One notice label is created and reused for every later problem.
    if (!m_notice) {
        m_notice = new QLabel(sceneviewer);
        m_notice->setObjectName(QStringLiteral("notice"));
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setWordWrap(true);
        // When there is no view, the notice is what Viewer returns, so the event filter handles
        // its mouse events as well.
        m_notice->installEventFilter(this);
        sceneviewer->layout()->addWidget(m_notice);
    }
    m_notice->setText(QStringLiteral("The 3D region map cannot be shown: %1.").arg(problem));
    m_notice->show();
}

void TRegion3dForm::SceneChanged()
{
    if (m_view)
        m_view->update();
}

// Copies the buttons into the scene's toggles, which ShowRegion and RefreshScene read.
void TRegion3dForm::SyncToggles()
{
    TSceneToggles& t = m_scene.Toggles;
    t.Names = btnDrawNames->isChecked();
    t.IntraCon = btnIntraCon->isChecked();
    t.InterCon = btnInterCon->isChecked();
    t.InterReg = btnInterReg->isChecked();
    t.Route = btnDrawRoute->isChecked();
}

void TRegion3dForm::ShowRegion(TRegion* region, TSystem* focus)
{
    SyncToggles();
    // When the scene declines the region, the title and the view stay as they were.
    if (!m_scene.ShowRegion(region, focus))
        return;
    setWindowTitle(QStringLiteral("3D Region Map - ") + region->Name);
    SceneChanged();
}

void TRegion3dForm::RefreshScene()
{
    SyncToggles();
    m_scene.RefreshScene();
    SceneChanged();
}

void TRegion3dForm::FocusOn(const TSceneObject* object, bool inspect, bool targetCentre)
{
    if (!object)
        return;
    m_scene.FocusOn(object, targetCentre);
    SceneChanged();
    if (inspect && object->Kind == TSceneObject::TKind::Sphere && object->System)
        m_session.SelectSystem(object->System);
}

void TRegion3dForm::HighlightAround(TSystem* system, int depth, bool on)
{
    m_scene.HighlightAround(system, depth, on);
    SceneChanged();
}

void TRegion3dForm::SetAntiAliasingByName(const QString& text)
{
    const TAntiAliasing level = AntiAliasingFromName(text);
    // An unchanged level does nothing, so the GL view is not rebuilt for no reason.
    if (level == m_antiAliasing)
        return;
    m_antiAliasing = level;
    // The sample count is fixed when a view's surface is made: a live view is made again.
    if (m_view)
        CreateViewer();
}

QString TRegion3dForm::AntiAliasingName() const
{
    return AntiAliasingToName(m_antiAliasing);
}

void TRegion3dForm::btnToggleClick()
{
    RefreshScene();
}

void TRegion3dForm::btnResetClick()
{
    m_scene.ResetView();
    SceneChanged();
}

TSystem* TRegion3dForm::PressedSystem() const
{
    // Menu actions apply only to a sphere. A pressed label or line gives null.
    return PressedObject && PressedObject->Kind == TSceneObject::TKind::Sphere ? PressedObject->System
                                                                               : nullptr;
}

void TRegion3dForm::Selecton2DMap1Click()
{
    if (TSystem* system = PressedSystem())
        m_session.ShowSystem(system);
}

void TRegion3dForm::AddtoRoutePlanner1Click()
{
    if (TSystem* system = PressedSystem())
        m_session.AddWaypoint(system);
}

void TRegion3dForm::sceneviewerMouseDown(
    Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint point)
{
    LastX = point.x();
    LastY = point.y();
    m_pressPoint = point;
    TSceneObject* hit = m_scene.PickAt(point, sceneviewer->size());
    // A press on empty space keeps the last pressed object, and the menu acts on that.
    if (hit)
        PressedObject = hit;
    // Only a click on a sphere inspects it; a click on empty space keeps the focus where it is.
    if (hit && button == Qt::LeftButton && buttons == Qt::LeftButton && modifiers == Qt::NoModifier
        && hit != SelectedObject) {
        FocusOn(hit, true, false);
        SelectedObject = hit;
    }
}

void TRegion3dForm::sceneviewerMouseMove(
    Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint point)
{
    if (Viewer())
        Viewer()->setFocus(); // so that the wheel comes here
    if (TSceneObject* hit = m_scene.PickAt(point, sceneviewer->size())) {
        // Only the latest hovered system stays highlighted: the previous one is switched off
        // before the new one is switched on.
        if (HoveredObject && hit != HoveredObject)
            HighlightAround(HoveredObject->System, 0, false);
        HighlightAround(hit->System, 0, true);
        HoveredObject = hit;
    }
    // Both deltas are the previous position minus the current one, so moving right by 5 px gives
    // dx = -5.
    const int dx = LastX - point.x();
    const int dy = LastY - point.y();
    if (modifiers == Qt::NoModifier) {
        TSceneCamera& camera = m_scene.Camera;
        if (buttons == (Qt::LeftButton | Qt::RightButton))
            camera.AdjustDistanceToTarget(float(std::pow(1.1, -dy / 40.0)));
        else if (buttons == Qt::LeftButton)
            camera.MoveAroundTarget(float(dy), float(dx));
        else if (buttons == Qt::RightButton)
            camera.MoveInEyeSpace(0, float(dx) * 100, float(dy) * 100);
        if (buttons != Qt::NoButton)
            SceneChanged();
    }
    LastX = point.x();
    LastY = point.y();
}

void TRegion3dForm::sceneviewerMouseUp(Qt::MouseButton button, QPoint point)
{
    // A right click opens the menu; a right drag pans and opens nothing.
    if (button == Qt::RightButton && (point - m_pressPoint).manhattanLength() <= 3 && Viewer())
        PopupMenu1->popup(Viewer()->mapToGlobal(point));
}

void TRegion3dForm::FormMouseWheel(int delta)
{
    // One wheel notch of 120 gives a factor of 1.1^-1 ≈ 0.909, and a notch the other way gives
    // 1.1.
    m_scene.Camera.AdjustDistanceToTarget(float(std::pow(1.1, -delta / 120.0)));
    SceneChanged();
}

void TRegion3dForm::wheelEvent(QWheelEvent* event)
{
    FormMouseWheel(event->angleDelta().y());
    event->accept();
}

bool TRegion3dForm::eventFilter(QObject* watched, QEvent* event)
{
    // Handled mouse events are consumed, so the view itself never receives them. Events from other
    // watched objects go to the base filter.
    if (watched == Viewer()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* e = static_cast<QMouseEvent*>(event);
            sceneviewerMouseDown(e->button(), e->buttons(), e->modifiers(), e->position().toPoint());
            return true;
        }
        case QEvent::MouseMove: {
            const auto* e = static_cast<QMouseEvent*>(event);
            sceneviewerMouseMove(e->buttons(), e->modifiers(), e->position().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto* e = static_cast<QMouseEvent*>(event);
            sceneviewerMouseUp(e->button(), e->position().toPoint());
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
