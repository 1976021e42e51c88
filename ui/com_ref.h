// Owns one COM interface pointer and releases it; for the shell dialogs and the picture decoder.
#pragma once

namespace vantorel {

template <class T>
struct ComRef {
    T* p = nullptr;
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef()
    {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
};

}  // namespace vantorel
