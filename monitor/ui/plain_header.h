// A list header measured in the list's own font.
#pragma once

#include <QHeaderView>

class QTreeView;

namespace vessari {

// Qt measures every header text in bold, ready for highlighted sections; loading that second font face is
// the costliest single step of Talvoro's first showing. A list whose sections are never highlighted
// measures them in the font they are painted in.
class PlainHeader final : public QHeaderView {
public:
    explicit PlainHeader(QWidget* parent = nullptr) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

// Puts a plain header on the view, with the settings of the header it had.
void UsePlainHeader(QTreeView* view);

}  // namespace vessari
