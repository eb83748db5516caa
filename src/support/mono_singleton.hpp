// MonoSingleton<T>: the base of a scene component that exists once. When the
// component is created it records itself as Instance and calls OnAwake; a
// later one replaces the earlier one. The Instance is cleared when that
// component goes, so a pointer to a destroyed object is never handed out.
//
//   class SpriteLoad : public support::MonoSingleton<SpriteLoad> { ... };
#pragma once

#include "engine/scene/component.hpp"

namespace support {

template <typename T>
class MonoSingleton : public engine::Component {
public:
    static T* Instance() { return s_instance; }
    static void SetInstance(T* instance) {
        s_instance = instance;
        s_base = instance;
    }

    void Awake() override {
        s_instance = static_cast<T*>(this);
        s_base = this;
        OnAwake();
    }
    void OnDestroy() override { Forget(); }
    ~MonoSingleton() override { Forget(); }

protected:
    // Set-up of the one instance, once it is recorded as Instance.
    virtual void OnAwake() {}

private:
    void Forget() {
        if (s_base != this) return;
        s_base = nullptr;
        s_instance = nullptr;
    }

    static inline T* s_instance = nullptr;
    // The same object seen as this base, for the check in the destructor
    // (where the T part is already gone).
    static inline MonoSingleton* s_base = nullptr;
};

}  // namespace support
