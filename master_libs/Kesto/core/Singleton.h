#pragma once
// The game's singleton template: the object's constructor makes it the one
// instance of its class and its destructor forgets it, so a manager can be
// created, deleted and created again (a data reload) while every user reaches
// it through one pointer that is null whenever it does not exist.

template <class T>
class Singleton {
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The instance, or null before it is made and after it is deleted.
    static T* GetInstance() { return static_cast<T*>(s_instance); }
    static bool HasInstance() { return s_instance != nullptr; }
    // Makes the instance unless one exists; returns the instance either way.
    // T's constructor must be reachable from here (public, or a friend).
    static T* CreateInstance() {
        if (s_instance == nullptr) new T();
        return GetInstance();
    }
    // Deletes the instance when there is one.
    static void DestroyInstance() { delete GetInstance(); }

protected:
    // Stored as the base: the object is cast to T only once it is complete.
    Singleton() { s_instance = this; }
    virtual ~Singleton() { s_instance = nullptr; }

private:
    static inline Singleton* s_instance = nullptr;
};
