#pragma once
// The awaiting flags of LinkState as one bit set, so a test table can state
// and compare them in one column.

#include "link/module_dialogue.h"

namespace zel::test {

enum LinkFlagBit : int {
  kSim = 1 << 0,
  kOperator = 1 << 1,
  kSignal = 1 << 2,
  kUploadStart = 1 << 3,
  kUploaded = 1 << 4,
  kBaud115200 = 1 << 5,
  kBaud9600 = 1 << 6,
};

// Through the dialogue's own flag operations, the only writers of the flags.
inline void SetLinkFlags(ModuleDialogue& d, int bits) {
  d.Test().SetSimQueryPending(bits & kSim);
  d.Test().SetOperatorQueryPending(bits & kOperator);
  d.Test().SetSignalQueryPending(bits & kSignal);
  d.SetUploadStartPending(bits & kUploadStart);
  d.SetPictureUploaded(bits & kUploaded);
  d.Rate().SetBaud115200Pending(bits & kBaud115200);
  d.Rate().SetBaud9600Pending(bits & kBaud9600);
}

inline int LinkFlags(const LinkState& s) {
  return (s.simQueryPending ? kSim : 0) | (s.operatorQueryPending ? kOperator : 0) |
         (s.signalQueryPending ? kSignal : 0) | (s.uploadStartPending ? kUploadStart : 0) |
         (s.pictureUploaded ? kUploaded : 0) | (s.baud115200Pending ? kBaud115200 : 0) |
         (s.baud9600Pending ? kBaud9600 : 0);
}

}  // namespace zel::test
