#include "ui/open_failure_box.h"

#include "link/gbk.h"
#include "link/texts.h"

#include <QMessageBox>

namespace zel::ui {

void ShowOpenFailureBox(const QString& reason) {
  QMessageBox box(QMessageBox::Critical, gbk::Decode(texts::OpenFailedTitle()),
                  gbk::Decode(texts::OpenFailed()), QMessageBox::Ok, nullptr);
  box.setObjectName(QStringLiteral("openFailureBox"));
  box.setWindowModality(Qt::ApplicationModal);
  // The reason as informative text: a detail section would add a second button.
  box.setInformativeText(reason);
  box.exec();
}

}  // namespace zel::ui
