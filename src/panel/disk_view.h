#pragma once
// The Disk tab: a summary of what can be freed, then the worktrees, scratch files and caches the
// disk scan found, each section a card of rows found again by item ID while the scan streams in.
// Each time it comes on screen it asks for a new disk scan when the list is old.
#include <QWidget>
#include <vector>

#include "controls/rolling_text.h"
#include "disk/disk_item.h"
#include "panel/reconcile.h"

class DiskRow;
class ScrollColumn;
class Spinner;
class StoreBridge;
class TextView;
class QVBoxLayout;

class DiskView : public QWidget {
 public:
  explicit DiskView(StoreBridge& bridge, QWidget* parent = nullptr);

  void sync(bool animated);

  DiskRow* row(const std::string& id) const;
  RollingText* summaryTitle() const { return m_title; }
  TextView* summaryDetail() const { return m_detail; }
  Spinner* spinner() const { return m_spinner; }
  // The section of a kind: hidden while the store shows no item of that kind.
  QWidget* section(DiskItem::Kind kind) const;
  TextView* sectionTotal(DiskItem::Kind kind) const;
  ScrollColumn* scrollColumn() const { return m_scroll; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Section {
    DiskItem::Kind kind;
    QWidget* widget = nullptr;
    bool shown = true;  // the store lists items of its kind (the section may still be fading out)
    TextView* total = nullptr;
    QVBoxLayout* rows = nullptr;
    int firstRow = 0;
    KeyedWidgets<std::string, DiskRow> keyed;
  };

  QWidget* makeSummary();
  QWidget* makeSection(Section& section, const char* title, const char* note);
  void syncSection(Section& section, const std::vector<DiskItem>& items, bool animated);

  StoreBridge& m_bridge;
  ScrollColumn* m_scroll;
  RollingText* m_title = nullptr;
  bool m_titleCounts = false;  // the title says how much can be freed
  TextView* m_detail = nullptr;
  Spinner* m_spinner = nullptr;
  std::vector<Section> m_sections;
};
