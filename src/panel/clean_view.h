#pragma once
// The Leftover tab's empty page: the large doll with a title and a line under it. Right after a
// kill emptied the list it celebrates instead: the doll open, "Freed <size>" and the count, and
// the doll closes with its spring once the page is on screen. Until a look has succeeded it says
// that tavlin could not look, and why, under a faint doll.
#include <QWidget>
#include <optional>
#include <string>

#include "app/store.h"

class DollView;
class StoreBridge;
class TextView;

class CleanView : public QWidget {
 public:
  // A page that does not celebrate keeps to its title and detail and its doll stays closed.
  CleanView(StoreBridge& bridge, std::string title, std::string detail, bool celebrates = true,
            QWidget* parent = nullptr);

  void sync();
  bool closed() const { return m_closed; }
  DollView* doll() const { return m_doll; }
  TextView* titleView() const { return m_title; }
  TextView* detailView() const { return m_detail; }

  static constexpr double kDollSide = 132;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const std::optional<Store::Freed>& freed() const;

  StoreBridge& m_bridge;
  std::string m_titleText, m_detailText;
  bool m_celebrates;
  bool m_closed = false;
  DollView* m_doll;
  TextView* m_title;
  TextView* m_detail;
};
