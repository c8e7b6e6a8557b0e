// The pace at which quickly changing values reach the screen: at once after
// a quiet frame, then at most once a frame, and always the last value.

#include "ui/frame_pacer.h"

#include <QTest>

using zel::ui::FramePacer;

class FramePacerTest : public QObject {
  Q_OBJECT

 private slots:
  // A frame far longer than the test: what is held stays held.
  void changesWithinAFrameWaitForItsEnd() {
    int value = 1;
    QList<int> shown;
    FramePacer pacer([&] { shown << value; }, nullptr, 60'000);
    pacer.Changed();
    QCOMPARE(shown, QList<int>{1});  // the first change after a quiet frame: at once
    value = 2;
    pacer.Changed();
    value = 3;
    pacer.Changed();
    QTest::qWait(50);
    QCOMPARE(shown, QList<int>{1});
  }

  // However the changes fall in the frames, the last value reaches the
  // screen: a held change is never dropped.
  void theLastValueIsAlwaysShown() {
    int value = 0;
    QList<int> shown;
    FramePacer pacer([&] { shown << value; }, nullptr, 20);
    for (int i = 1; i <= 200; ++i) {
      value = i;
      pacer.Changed();
    }
    QTRY_COMPARE(shown.last(), 200);
  }
};

QTEST_GUILESS_MAIN(FramePacerTest)
#include "test_frame_pacer.moc"
