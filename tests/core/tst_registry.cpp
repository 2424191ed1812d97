#include <QSignalSpy>
#include <QTest>

#include "core/registry/Registry.h"
#include "core/registry/RegistryHooks.h"

namespace {

class Service : public QObject, public RegistryHooks {
    Q_OBJECT
public:
    explicit Service(QStringList* log, QString name) : m_log(log), m_name(std::move(name)) {}
    void onInit() override { m_log->append(m_name + ":init"); }
    void onClose() override { m_log->append(m_name + ":close"); }
    QString name() const { return m_name; }

private:
    QStringList* m_log;
    QString m_name;
};

// Another type, so a tag can hold more than one entry.
class Other : public Service {
    Q_OBJECT
public:
    using Service::Service;
};

}  // namespace

class TstRegistry : public QObject {
    Q_OBJECT

private:
    QStringList log;  // outlives each test's registrations until cleanup() closes them

private slots:
    void init() { log.clear(); }

    void cleanup() {
        Registry::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void keepsFirstRegistrationAndNeverBuildsTheLoser() {
        auto& registry = Registry::instance();
        auto* first = registry.put(std::make_unique<Service>(&log, "first"));
        int built = 0;
        auto* held = registry.findOrCreate<Service>([&] {
            ++built;
            return new Service(&log, "second");
        });
        QCOMPARE(held, first);
        QCOMPARE(built, 0);
        auto* dropped = registry.put(std::make_unique<Service>(&log, "third"));
        QCOMPARE(dropped, first);
        QCOMPARE(log, QStringList({"first:init"}));
    }

    void tagsSeparateInstancesOfOneType() {
        auto& registry = Registry::instance();
        auto* plain = registry.put(std::make_unique<Service>(&log, "plain"));
        auto* tagged = registry.put(std::make_unique<Service>(&log, "db"), "db");
        QVERIFY(plain != tagged);
        QCOMPARE(registry.find<Service>("db"), tagged);
        QCOMPARE(registry.find<Service>(), plain);
        QVERIFY(!registry.isRegistered<Service>("other"));
    }

    void permanentEntriesGoOnlyByForcedRemoval() {
        auto& registry = Registry::instance();
        QPointer<Service> service = registry.put(std::make_unique<Service>(&log, "app"), {}, true);
        QVERIFY(!registry.remove<Service>());
        QVERIFY(registry.isRegistered<Service>());
        QVERIFY(registry.remove<Service>({}, true));
        QVERIFY(!registry.isRegistered<Service>());
        QCOMPARE(log, QStringList({"app:init", "app:close"}));
        // Deleted later, so whoever still points at it within this event stays safe.
        QVERIFY(service);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!service);
    }

    void removalFreesTheSlotForANewInstance() {
        auto& registry = Registry::instance();
        registry.put(std::make_unique<Service>(&log, "one"), "db");
        QVERIFY(registry.remove<Service>("db"));
        auto* next = registry.put(std::make_unique<Service>(&log, "two"), "db");
        QCOMPARE(next->name(), QStringLiteral("two"));
    }

    void clearClosesInReverseOrder() {
        auto& registry = Registry::instance();
        registry.put(std::make_unique<Service>(&log, "a"), "a", true);
        registry.put(std::make_unique<Service>(&log, "b"), "b");
        registry.clear();
        QCOMPARE(log, QStringList({"a:init", "b:init", "b:close", "a:close"}));
    }

    // Everything registered under one tag goes together (a chat's controllers, say); other
    // tags and untagged entries stay, and an empty tag removes nothing.
    void removeTaggedTakesEveryTypeOfThatTag() {
        auto& registry = Registry::instance();
        registry.put(std::make_unique<Service>(&log, "chat-1 service"), "chat-1");
        registry.put(std::make_unique<Other>(&log, "chat-1 other"), "chat-1", true);
        registry.put(std::make_unique<Service>(&log, "chat-2"), "chat-2");
        registry.put(std::make_unique<Service>(&log, "app"));
        log.clear();
        QCOMPARE(registry.removeTagged("chat-1"), 1);
        QVERIFY(registry.isRegistered<Other>("chat-1"));
        QCOMPARE(registry.removeTagged("chat-1", true), 1);
        QCOMPARE(log, QStringList({"chat-1 service:close", "chat-1 other:close"}));
        QCOMPARE(registry.removeTagged({}, true), 0);
        QVERIFY(registry.isRegistered<Service>("chat-2"));
        QVERIFY(registry.isRegistered<Service>());
    }
};

QTEST_GUILESS_MAIN(TstRegistry)
#include "tst_registry.moc"
