#pragma once
// Whether the front end has begun to go away. From then on nothing more is
// written to the module and no control is touched: they may be gone already.

namespace zel {

class ShutdownFlag {
 public:
  void Begin() { closing_ = true; }
  bool Closing() const { return closing_; }

 private:
  bool closing_ = false;
};

}  // namespace zel
