#include <QTest>

#include "main/RendererChoice.h"

Q_DECLARE_METATYPE(QuickRenderer)

class TestRendererChoice : public QObject {
    Q_OBJECT

private slots:
    void decides_data() {
        QTest::addColumn<QString>("environment");  // "-": not set
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("gl");  // "-": no OpenGL at all
        QTest::addColumn<QuickRenderer>("expected");
        QTest::addColumn<bool>("probed");

        const auto software = QuickRenderer::Software;
        const auto normal = QuickRenderer::Default;
        QTest::newRow("llvmpipe") << "-"
                                  << ""
                                  << "llvmpipe (LLVM 15.0.6, 256 bits)" << software << true;
        QTest::newRow("softpipe") << "-"
                                  << ""
                                  << "softpipe" << software << true;
        QTest::newRow("no OpenGL") << "-"
                                   << ""
                                   << "-" << software << true;
        QTest::newRow("a GPU") << "-"
                               << ""
                               << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << normal << true;
        QTest::newRow("environment wins") << "rhi"
                                          << "software"
                                          << "llvmpipe" << normal << false;
        QTest::newRow("environment asks for software")
            << "software"
            << ""
            << "llvmpipe" << normal << false;  // Qt reads it itself
        QTest::newRow("configured software on a GPU") << "-"
                                                      << "software"
                                                      << "NVIDIA GeForce" << software << false;
        QTest::newRow("configured gpu on llvmpipe") << "-"
                                                    << " GPU "
                                                    << "llvmpipe" << normal << false;
    }
    void decides() {
        QFETCH(QString, environment);
        QFETCH(QString, configured);
        QFETCH(QString, gl);
        QFETCH(QuickRenderer, expected);
        QFETCH(bool, probed);
        bool asked = false;
        RendererInputs inputs;
        if (environment != QLatin1String("-"))
            inputs.environment = environment;
        inputs.configured = configured;
        inputs.glRenderer = [&]() -> std::optional<QString> {
            asked = true;
            if (gl == QLatin1String("-"))
                return std::nullopt;
            return gl;
        };
        QCOMPARE(decideRenderer(inputs), expected);
        // Making an OpenGL context costs time and memory: only when nothing else decides.
        QCOMPARE(asked, probed);
    }

    void unknownConfiguredValueIsReportedAndIgnored() {
        QTest::ignoreMessage(QtWarningMsg,
                             R"(graphics/renderer: vulkan is neither "software" nor "gpu")");
        RendererInputs inputs;
        inputs.configured = QStringLiteral("vulkan");
        inputs.glRenderer = [] {
            return std::optional<QString>(QStringLiteral("AMD Radeon"));
        };
        QCOMPARE(decideRenderer(inputs), QuickRenderer::Default);
    }
};

QTEST_GUILESS_MAIN(TestRendererChoice)
#include "tst_renderer_choice.moc"
