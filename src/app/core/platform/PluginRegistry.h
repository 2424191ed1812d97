#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "core/Export.h"

// The native plug-ins that the host registers before the application code runs: one object
// per platform interface of core/platform, found by that interface. Tests register fakes.
class PARLORA_APP_EXPORT PluginRegistry final : public QObject {
    Q_OBJECT

public:
    explicit PluginRegistry(QObject* parent = nullptr) : QObject(parent) {}

    // Registers `plugin` as the implementation of `Interface` under a display name.
    // A second registration of the same interface replaces the first.
    template <class Interface>
    Interface* add(const QString& name, std::unique_ptr<Interface> plugin) {
        Interface* raw = plugin.get();
        m_plugins[std::type_index(typeid(Interface))] = Slot{name, std::move(plugin)};
        m_order.removeAll(name);
        m_order.append(name);
        return raw;
    }

    template <class Interface>
    Interface* get() const {
        const auto it = m_plugins.find(std::type_index(typeid(Interface)));
        return it == m_plugins.end() ? nullptr : static_cast<Interface*>(it->second.plugin.get());
    }

    // Display names in registration order.
    QStringList names() const { return m_order; }

private:
    struct Slot {
        QString name;
        std::shared_ptr<void> plugin;
    };
    std::map<std::type_index, Slot> m_plugins;
    QStringList m_order;
};
