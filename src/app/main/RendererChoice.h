#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "core/Export.h"

// Which scene-graph renderer Qt Quick draws with. Where OpenGL can only be a software
// rasteriser (Mesa's llvmpipe or softpipe: no GPU device, an X server without direct rendering
// such as Xvfb, or Mesa told so) or there is no OpenGL, Qt Quick's own software renderer draws
// the same screens with a fraction of the memory and start-up time, so it is chosen there.
//
// Asking OpenGL itself (GL_RENDERER) would load Mesa and LLVM into the process, some 55 MiB
// that stay: the choice is made from what makes Mesa fall back to software instead.
//
// An operator overrides the choice with the environment's QT_QUICK_BACKEND (Qt reads it
// itself), or with the configuration file's [graphics] renderer: "software" or "gpu".
enum class QuickRenderer { Default, Software };

struct RendererInputs {
    // QT_QUICK_BACKEND, when set.
    std::optional<QString> environment;
    // The configuration file's "graphics/renderer" (empty when not configured).
    QString configured;
    // Whether OpenGL here would be a software rasteriser; asked only when nothing above decides.
    std::function<bool()> openGlIsSoftware;
};

PARLORA_APP_EXPORT QuickRenderer decideRenderer(const RendererInputs& inputs);

// What decides whether Mesa's OpenGL would rasterise in software.
struct GlFacts {
    QString platform;               // the Qt platform plug-in ("xcb", "wayland", "offscreen")
    bool softwareForced = false;    // LIBGL_ALWAYS_SOFTWARE, or GALLIUM_DRIVER naming one
    bool gpuDevice = false;         // a DRM render node or an NVIDIA device
    std::optional<bool> xDirectGl;  // on X11: the server offers DRI3, DRI2 or NV-GLX
};

PARLORA_APP_EXPORT bool isSoftwareOpenGl(const GlFacts& facts);

// Decides as above for this process and tells Qt Quick. The host calls it after the
// application object exists and before any window does.
extern "C++" PARLORA_APP_EXPORT void chooseQuickRenderer();
