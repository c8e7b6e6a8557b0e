#pragma once
// What happened in the dialogue, by name, for a front end that must learn
// outcomes without reading LinkState's flags or the monitor's text. The
// window sets no listener; every notice then costs one null test.

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>

namespace zel {

// The module's replies the dispatcher recognises, one per row of its table.
enum class ModuleReply : uint8_t {
  Banner,            // the module has (re)started
  EchoOffConfirmed,  // "ATE0" echoed, then OK
  Ok,                // a bare OK
  PictureUploadOk,
  FileSystemError,
  Error,
  PictureDataError,
  MmsSending,
  MmsSendOk,
  MmsSendFail,
  SimAnswer,
  OperatorAnswer,
  SignalAnswer,
};

// A complete line set aside before the reply rows see it.
enum class AsideLine : uint8_t {
  None,
  Notice,  // an unsolicited result code or indication of the module
  Echo,    // the module's echo of the command last sent
};

// The connection test's judgements; NotRegistered is the operator step's
// silent outcome (the window shows no line for it).
enum class Verdict : uint8_t {
  SimPresent,
  SimAbsent,
  Registered,
  NotRegistered,
  SignalNormal,
  SignalAbnormal,
};

class DialogueEvents {
 public:
  virtual ~DialogueEvents() = default;

  // Every byte from the module, before the dispatcher looks at it.
  virtual void ByteReceived(uint8_t /*byte*/) {}
  // A command goes to the module now (picture data aside). The buffer was
  // emptied for it: what comes next answers it.
  virtual void CommandWritten(const QByteArray& /*command*/) {}
  // A final result line ended an answer: OK (`result` Ok), ERROR or
  // +CME ERROR (Error). `answer` is the buffer with it, everything received
  // since the last write or matched reply less the lines set aside. Comes
  // before the reply rows see the buffer.
  virtual void AnswerEnded(ModuleReply /*result*/, const QByteArray& /*answer*/) {}
  // A row of the reply table matched; `text` is the buffer it matched.
  virtual void ReplyMatched(ModuleReply /*reply*/, const QByteArray& /*text*/) {}
  // A line was set aside, logged and taken out of the buffer; `bytes` are
  // the ones taken out, its line breaks included.
  virtual void LineSetAside(AsideLine /*kind*/, const QByteArray& /*bytes*/) {}
  virtual void VerdictGiven(Verdict /*verdict*/) {}
  // The module's OK to a rate switch; the port has been closed.
  virtual void RateSwitched(int /*bitsPerSecond*/) {}

  // The picture upload: the start command is out for `length` bytes.
  virtual void UploadStarted(qint64 /*length*/) {}
  // The chosen picture was refused before anything was sent.
  virtual void UploadRefused() {}
  virtual void UploadProgress(qint64 /*sent*/, qint64 /*total*/) {}
  // The picture file did not hold the bytes measured when it was chosen:
  // `sent` of them went out, not `measured`. UploadDataEnded follows.
  virtual void PictureChanged(qint64 /*sent*/, qint64 /*measured*/) {}
  // The stream is over: `complete` when every byte and the end command were
  // handed to the port, false when the port went away or the stream stopped.
  virtual void UploadDataEnded(bool /*complete*/) {}

  // The send command is out.
  virtual void MmsOrdered() {}
  // The send was refused before anything was written.
  virtual void MmsRefused() {}
};

}  // namespace zel
