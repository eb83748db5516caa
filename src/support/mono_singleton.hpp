// MonoSingleton<T>: the static Instance of a scene component that exists once
// (SpriteLoad, the layer views). The instance is the component that asked
// for it last through SetInstance and is cleared when that component goes,
// so a stale pointer to a destroyed object is never handed out.
//
//   class SpriteLoad : public engine::Component, public MonoSingleton<SpriteLoad> {
//       void Awake() override { SetInstance(this); }
//       void OnDestroy() override { ClearInstance(this); }
//   };
#pragma once

namespace support {

template <typename T>
class MonoSingleton {
public:
    static T* Instance() { return s_instance; }

protected:
    static void SetInstance(T* self) { s_instance = self; }
    static void ClearInstance(T* self) {
        if (s_instance == self) s_instance = nullptr;
    }

private:
    static inline T* s_instance = nullptr;
};

}  // namespace support
