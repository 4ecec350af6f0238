#pragma once
// Process-wide singletons of the toolkit.
//
//   Foo *foo = velui::UiSingleton<Foo>::Instance();
//
// The object is made with its default constructor on the first call (under a
// mutex, tested again inside the lock, so concurrent first calls make one
// object) and deleted when the program exits. A class whose constructor is
// private declares `friend class velui::UiSingleton<Foo>;`. Destroy() deletes
// it earlier, for objects that must not outlive something (a QApplication);
// a later Instance() makes a new one.
#include <atomic>
#include <memory>
#include <mutex>

namespace velui {

template <typename T>
class UiSingleton {
public:
    static T *Instance()
    {
        T *p = pointer().load(std::memory_order_acquire);
        if (p)
            return p;
        std::lock_guard<std::mutex> lock(mutex());
        p = pointer().load(std::memory_order_relaxed);
        if (!p) {
            holder().reset(new T());
            p = holder().get();
            pointer().store(p, std::memory_order_release);
        }
        return p;
    }

    static void Destroy()
    {
        std::lock_guard<std::mutex> lock(mutex());
        pointer().store(nullptr, std::memory_order_release);
        holder().reset();
    }

    UiSingleton() = delete;

private:
    struct Holder {
        std::unique_ptr<T> object;
        ~Holder() { UiSingleton::pointer().store(nullptr); }
        void reset(T *p = nullptr) { object.reset(p); }
        T *get() const { return object.get(); }
    };

    static std::atomic<T *> &pointer()
    {
        static std::atomic<T *> p{nullptr};
        return p;
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static Holder &holder()
    {
        static Holder h;
        return h;
    }
};

} // namespace velui
