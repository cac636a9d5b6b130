#pragma once
// The Settings tab: how often the process table is read, whether tavlin starts at login, and the
// protected patterns that the bulk kills skip. It keeps only what the user is typing and the last
// login error; everything else is the store's, and is written only when the user changes it.
#include <QWidget>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "panel/reconcile.h"

class CardFrame;
class PillButton;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class StoreBridge;
class TextView;
class ToggleSwitch;

class SettingsView : public QWidget {
 public:
  SettingsView(StoreBridge& bridge, QWidget* parent = nullptr);

  // "Add" and Return in the pattern field.
  void addPattern();

  QComboBox* intervalPicker() const { return m_interval; }
  ToggleSwitch* loginSwitch() const { return m_login; }
  TextView* loginError() const { return m_loginError; }
  QLineEdit* patternField() const { return m_field; }
  PillButton* addButton() const { return m_add; }
  // The pattern rows in the order shown.
  std::vector<QWidget*> patternRows() const { return m_patternRows; }

 private:
  QWidget* refreshSection();
  QWidget* startupSection();
  QWidget* protectedSection();
  void sync(bool animated);
  void syncPatterns();
  void loginToggled(bool on);
  void removePattern(const std::string& pattern);

  StoreBridge& m_bridge;
  std::optional<std::string> m_loginErrorText;
  QComboBox* m_interval = nullptr;
  ToggleSwitch* m_login = nullptr;
  TextView* m_loginError = nullptr;
  QWidget* m_rowsBox = nullptr;
  QVBoxLayout* m_rows = nullptr;
  // A row by its pattern and which of its equal patterns it is.
  KeyedWidgets<std::pair<std::string, int>, QWidget> m_keyedRows;
  std::vector<QWidget*> m_patternRows;
  QLineEdit* m_field = nullptr;
  PillButton* m_add = nullptr;
};
