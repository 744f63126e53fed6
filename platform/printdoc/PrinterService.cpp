/*
 * Converts the chosen paper to a portrait sheet in twips, falling back to US Letter when no valid
 * size is set.
 */
#include "PrinterService.h"

#include "PrintDocument.h"

namespace bw::printdoc {

QSizeF PaperSetup::paperTwips() const
{
    QSizeF points = paper.isValid() ? paper.size(QPageSize::Point) : QPageSize(QPageSize::Letter).size(QPageSize::Point);
    if (points.width() > points.height())
        points.transpose();
    return points * kTwipsPerPoint;
}

} // namespace bw::printdoc
