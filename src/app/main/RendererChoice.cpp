/*
 * Picks Qt Quick's renderer from facts about the process and the machine, without creating an
 * OpenGL context. chooseQuickRenderer gathers the override and the setting, and hands
 * decideRenderer a callback that probes the machine if neither of them decides. The probe fills a
 * GlFacts, which isSoftwareOpenGl judges without touching the system, so both decisions follow
 * from their arguments alone. The same facts feed the closing log line, where an empty platform
 * shows that the probe never ran.
 */
#include "main/RendererChoice.h"

#include <QtGui/qguiapplication_platform.h>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "core/config/AppConfig.h"

Q_LOGGING_CATEGORY(lcRenderer, "parlora.renderer")

namespace {

bool softwareForcedByEnvironment() {
    const QString always = qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE").trimmed().toLower();
    // Any value except empty, "0" and "false" counts as on, after trimming and lower-casing: "1"
    // and " TRUE " both force software, "False" does not.
    if (!always.isEmpty() && always != QLatin1String("0") && always != QLatin1String("false"))
        return true;
    const QString driver = qEnvironmentVariable("GALLIUM_DRIVER").trimmed().toLower();
    return driver == QLatin1String("llvmpipe") || driver == QLatin1String("softpipe") ||
           driver == QLatin1String("swr");
}

bool hasGpuDevice() {
    const QDir dri(QStringLiteral("/dev/dri"));
    // Device nodes are neither regular files nor directories, so the listing needs QDir::System to
    // find entries such as renderD128.
    return !dri.entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty() ||
           QFileInfo::exists(QStringLiteral("/dev/nvidia0"));
}

// Whether the X server renders OpenGL directly; Xvfb and Xvnc offer no such extension.
std::optional<bool> xServerHasDirectGl() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // Without an xcb connection the answer is unknown, which is kept apart from a plain no.
    if (!connection)
        return std::nullopt;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        const auto cookie = xcb_query_extension(connection, uint16_t(std::strlen(name)), name);
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
        const bool present = reply && reply->present;
        // The caller owns an xcb reply and must free it on each pass; std::free accepts the null
        // left by a failed query.
        std::free(reply);
        if (present)
            return true;
    }
    return false;
}

}  // namespace

bool isSoftwareOpenGl(const GlFacts& facts) {
    const bool windowSystem = facts.platform == QLatin1String("xcb") ||
                              facts.platform.startsWith(QLatin1String("wayland")) ||
                              facts.platform.startsWith(QLatin1String("eglfs"));
    if (!windowSystem)
        return true;  // offscreen, minimal, vnc, linuxfb: no OpenGL of a GPU
    if (facts.softwareForced || !facts.gpuDevice)
        return true;
    // An empty optional does not equal false, so an unknown X server, or a Wayland session where
    // it was not asked, counts as hardware. Only a definite no gives software.
    return facts.xDirectGl == false;
}

// The first source that decides wins: the environment, then the setting, then the probe. The
// environment counts by being present, so a variable set to an empty string still ends the search.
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
    // An empty or unrecognised setting arrives here; "opengl", for one, is warned about and then
    // ignored. Without a probe function the default renderer stands.
    return inputs.openGlIsSoftware && inputs.openGlIsSoftware() ? QuickRenderer::Software
                                                                : QuickRenderer::Default;
}

void chooseQuickRenderer() {
    RendererInputs inputs;
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        inputs.environment = qEnvironmentVariable("QT_QUICK_BACKEND");
    inputs.configured = AppConfig::current().value(AppConfig::kGraphicsRenderer);
    GlFacts facts;
    // The callback writes to the local facts by reference, so it must not outlive this function.
    // decideRenderer calls it, if at all, before returning.
    inputs.openGlIsSoftware = [&facts] {
        facts.platform = QGuiApplication::platformName();
        facts.softwareForced = softwareForcedByEnvironment();
        facts.gpuDevice = hasGpuDevice();
        // With no GPU device the verdict is software anyway, so the round trips to the X server
        // are spared.
        if (facts.platform == QLatin1String("xcb") && facts.gpuDevice)
            facts.xDirectGl = xServerHasDirectGl();
        return isSoftwareOpenGl(facts);
    };
    const QuickRenderer choice = decideRenderer(inputs);
    // The default choice needs no call, which leaves the graphics API to Qt.
    if (choice == QuickRenderer::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qCInfo(lcRenderer).noquote()
        << "renderer:" << (choice == QuickRenderer::Software ? "software" : "default") << "on"
        << QGuiApplication::platformName()
        << (facts.platform.isEmpty()
                ? QStringLiteral("(chosen by the environment or setting)")
                : QStringLiteral("(GPU device: %1)").arg(facts.gpuDevice ? "yes" : "no"));
}
