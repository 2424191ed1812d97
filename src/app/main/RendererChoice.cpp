#include "main/RendererChoice.h"

#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "core/config/AppConfig.h"

Q_LOGGING_CATEGORY(lcRenderer, "parlora.renderer")

namespace {

// GL_RENDERER of a throw-away context; nothing when the platform offers no OpenGL.
std::optional<QString> probeGlRenderer() {
    QOpenGLContext context;
    if (!context.create())
        return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return std::nullopt;
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

}  // namespace

bool isSoftwareRasteriser(const QString& glRenderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (glRenderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QuickRenderer decideRenderer(const RendererInputs& inputs) {
    // Qt itself follows QT_QUICK_BACKEND; the choice here only stays out of its way.
    if (inputs.environment)
        return QuickRenderer::Default;
    const QString configured = inputs.configured.trimmed().toLower();
    if (configured == QLatin1String("software"))
        return QuickRenderer::Software;
    if (configured == QLatin1String("gpu"))
        return QuickRenderer::Default;
    if (!configured.isEmpty())
        qCWarning(lcRenderer).noquote()
            << "graphics/renderer:" << configured << "is neither \"software\" nor \"gpu\"";
    const auto renderer = inputs.glRenderer ? inputs.glRenderer() : std::nullopt;
    return !renderer || isSoftwareRasteriser(*renderer) ? QuickRenderer::Software
                                                        : QuickRenderer::Default;
}

void chooseQuickRenderer() {
    RendererInputs inputs;
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        inputs.environment = qEnvironmentVariable("QT_QUICK_BACKEND");
    inputs.configured = AppConfig::current().value(AppConfig::kGraphicsRenderer);
    std::optional<QString> probed;
    inputs.glRenderer = [&probed] {
        probed = probeGlRenderer();
        return probed;
    };
    const QuickRenderer choice = decideRenderer(inputs);
    if (choice == QuickRenderer::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qCInfo(lcRenderer).noquote() << "renderer:"
                                 << (choice == QuickRenderer::Software ? "software" : "default")
                                 << "(OpenGL:"
                                 << probed.value_or(QStringLiteral("none or not asked")) << ")";
}
