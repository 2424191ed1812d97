#pragma once

// Optional hooks of a registered controller or service. The registry calls onInit() right
// after the object is registered and onClose() when the object is removed from it.
class RegistryHooks {
public:
    virtual ~RegistryHooks() = default;
    virtual void onInit() {}
    virtual void onClose() {}
};
