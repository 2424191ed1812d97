#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "core/Export.h"

// Which scene-graph renderer Qt Quick draws with. Where the only OpenGL is a software
// rasteriser (Mesa's llvmpipe or softpipe, as under Xvfb or on a machine without a GPU driver)
// or there is none, Qt Quick's own software renderer draws the same screens with a fraction of
// the memory and start-up time, so it is chosen there.
//
// An operator overrides the choice with the environment's QT_QUICK_BACKEND (Qt reads it
// itself), or with the configuration file's [graphics] renderer: "software" or "gpu".
enum class QuickRenderer { Default, Software };

struct RendererInputs {
    // QT_QUICK_BACKEND, when set.
    std::optional<QString> environment;
    // The configuration file's "graphics/renderer" (empty when not configured).
    QString configured;
    // The OpenGL renderer's name, or nothing when no OpenGL context can be made; asked only
    // when nothing above decides.
    std::function<std::optional<QString>()> glRenderer;
};

PARLORA_APP_EXPORT QuickRenderer decideRenderer(const RendererInputs& inputs);

// Whether an OpenGL renderer's name (GL_RENDERER) is a software rasteriser.
PARLORA_APP_EXPORT bool isSoftwareRasteriser(const QString& glRenderer);

// Decides as above for this process and tells Qt Quick. The host calls it after the
// application object exists and before any window does.
extern "C++" PARLORA_APP_EXPORT void chooseQuickRenderer();
