// Singleton<T>: a plain single-instance base. The first read of Instance()
// creates the T under a per-type lock (with a second test inside the lock);
// later reads return the same object without locking.
#pragma once

#include <atomic>
#include <mutex>

namespace support {

template <typename T>
class Singleton {
public:
    static T& Instance() {
        T* instance = Instance_.load(std::memory_order_acquire);
        if (instance) return *instance;
        std::lock_guard lock(Lock_);
        instance = Instance_.load(std::memory_order_relaxed);
        if (!instance) {
            instance = new T();  // lives for the whole run
            Instance_.store(instance, std::memory_order_release);
        }
        return *instance;
    }

protected:
    Singleton() = default;

private:
    static inline std::atomic<T*> Instance_{nullptr};
    static inline std::mutex Lock_;
};

}  // namespace support
