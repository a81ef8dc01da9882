// A list header measured in the list's own font.
#include "monitor/ui/plain_header.h"

#include <QStyleOptionHeader>
#include <QTreeView>

namespace vessari {

// A size hint supplied by the model is returned as it stands, without measuring.
QSize PlainHeader::sectionSizeFromContents(int logicalIndex) const {
    if (model() == nullptr) return {};
    const QVariant hint = model()->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
    if (hint.isValid()) return hint.toSize();
    QStyleOptionHeader option;
    initStyleOption(&option);
    // The style measures just this section's title, with the header's own option and font.
    option.section = logicalIndex;
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

void UsePlainHeader(QTreeView* view) {
    const QHeaderView* old = view->header();
    auto* header = new PlainHeader(view);
    // The new header takes over the old header's movable, clickable, stretch and alignment
    // settings.
    header->setSectionsMovable(old->sectionsMovable());
    header->setSectionsClickable(old->sectionsClickable());
    header->setStretchLastSection(old->stretchLastSection());
    header->setDefaultAlignment(old->defaultAlignment());
    // Highlighting stays off, as the plain measurement needs.
    header->setHighlightSections(false);
    view->setHeader(header);
}

}  // namespace vessari
