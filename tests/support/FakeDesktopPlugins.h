/*
 * Implements the platform interfaces for keep-awake, analytics, badge, notifications, tray, window
 * and paths without touching a real desktop. A test reads the public fields to see what was
 * called, and sets flags such as available, failActivation or desktopHasTray beforehand to choose
 * how a call ends. Where a desktop would report back, the notifier, tray and window emit the
 * signals of their interfaces, so connected code runs.
 */
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

#include "core/platform/AnalyticsClient.h"
#include "core/platform/FileSystemPaths.h"
#include "core/platform/KeepAwake.h"
#include "core/platform/LauncherBadge.h"
#include "core/platform/LocalNotifier.h"
#include "core/platform/TrayIcon.h"
#include "core/platform/WindowControl.h"

// In-memory stand-ins of the desktop plug-ins that record what the application asked of them.

class FakeKeepAwake final : public KeepAwake {
public:
    // The state is a plain flag, not a nesting count: two enables and one disable leave it off,
    // with the counters at 2 and 1.
    void enable() override {
        enabled = true;
        ++enables;
    }
    void disable() override {
        enabled = false;
        ++disables;
    }
    bool isEnabled() const override { return enabled; }

    bool enabled = false;
    int enables = 0;
    int disables = 0;
};

class FakeAnalyticsClient final : public AnalyticsClient {
public:
    QCoro::Task<> activate(QString key) override {
        // Recorded before the possible failure, so a refused key is listed too. The exception is
        // stored in the task and reaches whoever awaits it.
        activatedWith << key;
        if (failActivation)
            throw std::runtime_error("analytics refused the key");
        co_return;
    }
    // Shares one log with reportEvent(), which keeps the order between the two; attributes go to
    // profiles instead.
    void setProfileId(const QString& id) override { log << QStringLiteral("profile id ") + id; }
    void reportProfile(const QList<Attribute>& attributes) override { profiles << attributes; }
    void reportEvent(const QString& name) override { log << QStringLiteral("event ") + name; }

    bool failActivation = false;
    QStringList activatedWith;
    QStringList log;
    QList<QList<Attribute>> profiles;
};

class FakeLauncherBadge final : public LauncherBadge {
public:
    void updateBadgeCount(int n) override {
        count = n;
        calls << QString::number(n);
    }
    void removeBadge() override {
        count.reset();
        calls << QStringLiteral("removed");
    }

    // Empty before the first update and after a removal, so a badge set to 0 can be told from no
    // badge.
    std::optional<int> count;
    QStringList calls;
};

class FakeLocalNotifier final : public LocalNotifier {
public:
    struct Shown {
        quint32 id;
        Notification notification;
    };

    QCoro::Task<> initialize() override {
        ++initializations;
        co_return;
    }
    QCoro::Task<std::optional<quint32>> show(Notification notification) override {
        // Without a notification service nothing is recorded and no id is used up. Otherwise ids
        // count up from 1.
        if (!available)
            co_return std::nullopt;
        const quint32 id = ++lastId;
        shown << Shown{id, notification};
        co_return id;
    }
    // What the desktop does when the operator clicks or closes a notification.
    void click(quint32 id) { emit activated(id); }
    // Only emits the signal: the entry stays in shown, which is a history and not the set of open
    // notifications. The id is not checked against it.
    void close(quint32 id) { emit closed(id); }

    bool available = true;
    int initializations = 0;
    quint32 lastId = 0;
    QList<Shown> shown;
};

class FakeTrayIcon final : public TrayIcon {
public:
    void initialize(const QString& path) override {
        // Kept even when the desktop has no tray; in that case shown stays false and no signal is
        // sent.
        icon = path;
        if (desktopHasTray) {
            // Set before the signal, so a slot that calls isShown() already gets true.
            shown = true;
            emit shownChanged(true);
        }
    }
    void setIcon(const QString& path) override { icon = path; }
    void setMenu(const QList<MenuItem>& items) override { menu = items; }
    void popUpMenu() override { ++popUps; }
    bool isShown() const override { return shown; }

    // The item labelled `label`, or nullptr.
    const MenuItem* item(const QString& label) const {
        // The first match wins. The pointer refers into menu and is invalid once setMenu()
        // replaces the list.
        for (const auto& item : menu)
            if (item.label == label)
                return &item;
        return nullptr;
    }
    QStringList labels() const {
        QStringList out;
        // Separators appear as "-", so Open, a separator and Quit read as "Open", "-", "Quit" and
        // can be compared in one step.
        for (const auto& item : menu)
            out << (item.kind == MenuItem::Kind::Separator ? QStringLiteral("-") : item.label);
        return out;
    }

    bool desktopHasTray = true;
    bool shown = false;
    QString icon;
    QList<MenuItem> menu;
    int popUps = 0;
};

class FakeWindowControl final : public WindowControl {
public:
    void setMinimumSize(const QSize&) override {}
    void setSize(const QSize&) override {}
    QString title() const override { return m_title; }
    void setTitle(const QString& title) override { m_title = title; }
    void setPreventClose(bool prevent) override { m_preventClose = prevent; }
    bool isPreventClose() const override { return m_preventClose; }
    void show() override {
        // Also ends the minimized state but does not give focus; that takes a separate focus()
        // call, and the log shows the order of both.
        m_visible = true;
        m_minimized = false;
        log << QStringLiteral("show");
    }
    void hide() override { m_visible = false; }
    void minimize() override { m_minimized = true; }
    void focus() override {
        // Stays set from here on: hide(), minimize() and close() do not clear it.
        m_focused = true;
        log << QStringLiteral("focus");
    }
    void close() override {
        // While closing is prevented, the window stays visible and nothing is logged; listeners
        // just get the signal. To really close it, call setPreventClose(false) and then close()
        // again.
        if (m_preventClose) {
            emit closeRequested();
            return;
        }
        m_visible = false;
        log << QStringLiteral("close");
    }
    bool isVisible() const override { return m_visible; }
    bool isMinimized() const override { return m_minimized; }
    bool isFocused() const override { return m_focused; }

    QStringList log;

private:
    QString m_title = QStringLiteral("Parlora");
    bool m_preventClose = false;
    bool m_visible = true;
    bool m_minimized = false;
    bool m_focused = false;
};

class FakeFileSystemPaths final : public FileSystemPaths {
public:
    // The directory is neither created nor removed here, so it is up to the caller to provide it
    // and keep it for as long as it is used.
    explicit FakeFileSystemPaths(QString dir) : m_dir(std::move(dir)) {}
    QString temporaryDirectory() const override { return m_dir; }

private:
    QString m_dir;
};
