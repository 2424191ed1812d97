/*
 * Checks two decisions as plain tables: which renderer to ask Qt Quick for, and whether the OpenGL
 * at hand is drawn in software. Both functions get their facts through a struct the test fills in,
 * so no display, GPU or environment variable is touched. The first table also records whether the
 * OpenGL probe was called, because an answer from the environment or the configuration must come
 * without it.
 */
#include <QTest>

#include "main/RendererChoice.h"

// Lets QuickRenderer be stored in a QVariant, which the test table's column and QFETCH need.
Q_DECLARE_METATYPE(QuickRenderer)

class TestRendererChoice : public QObject {
    Q_OBJECT

private slots:
    void decides_data() {
        QTest::addColumn<QString>("environment");  // "-": not set
        QTest::addColumn<QString>("configured");
        QTest::addColumn<bool>("softwareGl");
        QTest::addColumn<QuickRenderer>("expected");
        // Whether openGlIsSoftware must have been called to reach the answer.
        QTest::addColumn<bool>("asked");

        const auto software = QuickRenderer::Software;
        const auto normal = QuickRenderer::Default;
        QTest::newRow("software OpenGL") << "-"
                                         << "" << true << software << true;
        QTest::newRow("a GPU") << "-"
                               << "" << false << normal << true;
        // The configured "software" and the software OpenGL both lose here: a value in the
        // environment gives Default without a probe.
        QTest::newRow("environment wins") << "rhi"
                                          << "software" << true << normal << false;
        // Qt reads QT_QUICK_BACKEND itself.
        QTest::newRow("environment asks for software") << "software"
                                                       << "" << false << normal << false;
        QTest::newRow("configured software on a GPU") << "-"
                                                      << "software" << false << software << false;
        // The blanks and capitals are part of the case: " GPU " has to be read as "gpu", and it
        // then overrules the software OpenGL.
        QTest::newRow("configured gpu on llvmpipe") << "-"
                                                    << " GPU " << true << normal << false;
    }
    void decides() {
        QFETCH(QString, environment);
        QFETCH(QString, configured);
        QFETCH(bool, softwareGl);
        QFETCH(QuickRenderer, expected);
        QFETCH(bool, asked);
        bool wasAsked = false;
        RendererInputs inputs;
        // "-" leaves the field as RendererInputs constructs it, which keeps "not set" apart from a
        // value that was set.
        if (environment != QLatin1String("-"))
            inputs.environment = environment;
        inputs.configured = configured;
        inputs.openGlIsSoftware = [&] {
            wasAsked = true;
            return softwareGl;
        };
        QCOMPARE(decideRenderer(inputs), expected);
        QCOMPARE(wasAsked, asked);
    }

    void unknownConfiguredValueIsReportedAndIgnored() {
        // Must come before the call that warns. Qt Test matches the whole text and fails the test
        // if the message never arrives.
        QTest::ignoreMessage(QtWarningMsg,
                             R"(graphics/renderer: vulkan is neither "software" nor "gpu")");
        RendererInputs inputs;
        inputs.configured = QStringLiteral("vulkan");
        inputs.openGlIsSoftware = [] {
            return false;
        };
        QCOMPARE(decideRenderer(inputs), QuickRenderer::Default);
    }

    void softwareOpenGl_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("gpu");
        QTest::addColumn<int>("xDirect");  // -1: not asked (not X11)
        QTest::addColumn<bool>("software");

        QTest::newRow("X server with DRI3 on a GPU") << "xcb" << false << true << 1 << false;
        // The GPU device alone does not decide: with xDirect at 0 the X server gives no direct
        // OpenGL, so the answer is software.
        QTest::newRow("Xvfb on a GPU machine") << "xcb" << false << true << 0 << true;
        QTest::newRow("X without any GPU device") << "xcb" << false << false << -1 << true;
        QTest::newRow("Mesa told to rasterise in software") << "xcb" << true << true << 1 << true;
        QTest::newRow("Wayland on a GPU") << "wayland" << false << true << -1 << false;
        QTest::newRow("Wayland without a GPU") << "wayland" << false << false << -1 << true;
        // Software even though a GPU device is present: on this platform the device makes no
        // difference.
        QTest::newRow("offscreen") << "offscreen" << false << true << -1 << true;
    }
    void softwareOpenGl() {
        QFETCH(QString, platform);
        QFETCH(bool, forced);
        QFETCH(bool, gpu);
        QFETCH(int, xDirect);
        QFETCH(bool, software);
        GlFacts facts;
        facts.platform = platform;
        facts.softwareForced = forced;
        facts.gpuDevice = gpu;
        // 1 becomes true and 0 false; -1 leaves the field unset, as on Wayland, where the X
        // question does not arise.
        if (xDirect >= 0)
            facts.xDirectGl = xDirect == 1;
        QCOMPARE(isSoftwareOpenGl(facts), software);
    }
};

QTEST_GUILESS_MAIN(TestRendererChoice)
#include "tst_renderer_choice.moc"
