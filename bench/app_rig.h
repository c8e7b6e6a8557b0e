#pragma once
// The real window in this process (offscreen), driven by clicks as an
// operator would: COM1 pointed at a given device, the port opened at a given
// rate, pictures chosen without the modal dialog. A tap sees every received
// byte just before the dispatcher does, so a benchmark can timestamp replies
// where the tool itself meets them.

#include "app/app.h"
#include "mms/picture_chooser.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zel::bench {

// Every call hands back the same path, as if the operator chose it again.
class FixedPictureChooser : public PictureChooser {
 public:
  explicit FixedPictureChooser(QString path) : path_(std::move(path)) {}
  std::optional<QString> Choose() override { return path_; }

 private:
  QString path_;
};

class AppRig {
 public:
  // A QApplication must exist. COM1 becomes `device`.
  explicit AppRig(const QString& device);
  ~AppRig();

  App& Get() { return *app_; }
  ui::MainWindow& Window() { return app_->Window(); }

  // Chooses `rate` in the rate box and clicks 打开; true once the port is open.
  bool OpenPort(const QString& rate);
  // OpenPort, then waits for the module's echo-off confirmation.
  bool OpenAndSilenceEcho(const QString& rate);
  // Clicks 关闭 when the port is open.
  void ClosePort();
  // Waits, dispatching events, until `done` holds; false on timeout.
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
  // Clicks an action button; false when it is disabled.
  bool Click(ActionButton button);
  void ChoosePicture(const QString& path);

  // Called with every received byte before OnModuleByte sees it.
  void SetTap(std::function<void(uint8_t)> tap) { tap_ = std::move(tap); }

 private:
  std::unique_ptr<FixedPictureChooser> chooser_;  // outlives the App that holds it
  std::function<void(uint8_t)> tap_;
  std::unique_ptr<App> app_;
};

}  // namespace zel::bench
