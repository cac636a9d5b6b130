#pragma once
// One disk item under a divider: its title, detail and size, and a removal that takes two clicks
// (or a lock while the item is busy, a spinner while it is being removed), with the failure, the
// busy reason, the confirmation or the uncommitted warning under it.
#include <QWidget>
#include <optional>
#include <string>

#include "disk/disk_item.h"
#include "panel/disk_look.h"

class PillButton;
class Spinner;
class StoreBridge;
class SymbolView;
class TextView;

class DiskRow : public QWidget {
 public:
  DiskRow(StoreBridge& bridge, const DiskItem& item, QWidget* parent = nullptr);

  // The same item (same ID) as the store lists it now; the store's flags are read again.
  void setItem(const DiskItem& item);
  void sync();

  const DiskItem& item() const { return m_item; }
  bool confirming() const { return m_confirming; }
  DiskAction action() const { return m_action; }
  PillButton* firstButton() const { return m_first; }
  PillButton* cancelButton() const { return m_cancel; }
  PillButton* confirmButton() const { return m_confirm; }
  SymbolView* lock() const { return m_lock; }
  TextView* sizeView() const { return m_size; }
  TextView* underLine() const { return m_under; }
  TextView* titleView() const { return m_title; }

 private:
  void showTexts();
  void showAction();
  void showUnderLine(const std::optional<std::string>& failure);
  void showRemoving(bool removing);
  void setConfirming(bool confirming);
  void remove();

  StoreBridge& m_bridge;
  DiskItem m_item;
  bool m_confirming = false;
  DiskAction m_action = DiskAction::button;
  QWidget* m_body;
  TextView* m_title;
  TextView* m_detail;
  TextView* m_size;
  Spinner* m_spinner;
  SymbolView* m_lock;
  PillButton* m_cancel;
  PillButton* m_confirm;
  PillButton* m_first;
  TextView* m_under;
};
