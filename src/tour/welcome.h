#pragma once
// The welcome tour in a window of its own and, a moment after it opens, the pointer under the
// status item. The tour ends by its last button (which then opens the panel) or by closing its
// window; either way both go and the store notes that the tour was seen. Main thread only.
class QWidget;
class StoreBridge;

namespace Welcome {

// Opens the tour on its first page, or brings the open one to the front unchanged.
void show(StoreBridge& bridge);

// The tour's window and the pointer while they show; null otherwise.
QWidget* window();
QWidget* pointer();

}  // namespace Welcome
