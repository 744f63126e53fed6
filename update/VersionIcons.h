#pragma once
// The update report's status icons, drawn by code: "Unknown" (a grey question
// mark), "UpToDate" (a green tick), "Setup" (a blue box with an arrow into it)
// and "Error" (a red exclamation mark). Dimmed icons are drawn faded.

#include "VersionCheckView.h"

#include <QPixmap>

namespace bw::update {

// An icon of `size` logical pixels for a screen of the given device pixel ratio.
QPixmap reportIcon(ReportIcon icon, bool dimmed, int size, qreal devicePixelRatio);

} // namespace bw::update
