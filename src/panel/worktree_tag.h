#pragma once
// The small capsule that names the git worktree a process runs in: purple, or orange when the
// worktree's folder has been deleted. Its tooltip says where it is.
#include <QWidget>

#include "discovery/worktree.h"
#include "panel/proc_row_look.h"

// Every tag is as tall, whatever its label.
int worktreeTagHeight();

class WorktreeTag : public QWidget {
 public:
  WorktreeTag(const Worktree& worktree, const std::string& home, QWidget* parent = nullptr);

  void setWorktree(const Worktree& worktree, const std::string& home);
  const WorktreeTagLook& look() const { return m_look; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WorktreeTagLook m_look;
};
