// The bar between two panes that the mouse drags sideways; the owner of the panes decides where
// the drag may take it and lays the panes out.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/base_window.h"

namespace vantorel {

class TSplitter : public BaseWindow<TSplitter> {
public:
    // x: where the pointer is, in the parent's client coordinates.
    using DragHandler = std::function<void(int x)>;

    bool Create(HWND parent, int id, DragHandler onDrag);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    DragHandler onDrag_;
};

}  // namespace vantorel
