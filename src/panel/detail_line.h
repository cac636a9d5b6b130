#pragma once
// One labelled value of a process row's details: the label, the value (selectable, at most five
// lines, the fifth cut short with an ellipsis when there is more) and a copy button that puts the copy value on the clipboard and shows a tick for 1.2 s.
#include <QString>
#include <QWidget>
#include <string>

class QLabel;
class SymbolButton;
class TextView;

class DetailLine : public QWidget {
 public:
  DetailLine(const std::string& label, const std::string& value, const std::string& copyValue,
             QWidget* parent = nullptr);

  void setValue(const std::string& value, const std::string& copyValue);
  std::string label() const;
  std::string value() const;
  const std::string& copyValue() const { return m_copyValue; }
  bool copied() const { return m_copied; }
  SymbolButton* copyButton() const { return m_copy; }
  QLabel* valueLabel() const { return m_value; }

  // How long the tick shows after a copy.
  static constexpr int kCopiedMs = 1200;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showValue();
  void copy();
  void showCopied(bool copied);

  TextView* m_label;
  QLabel* m_value;
  SymbolButton* m_copy;
  QString m_fullValue;
  std::string m_copyValue;
  bool m_copied = false;
};
