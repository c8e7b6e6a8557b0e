#pragma once
// What happened in the dialogue, by name, for a front end that must learn
// outcomes without reading the dialogue's state or the monitor's text. The
// window sets no listener; every notice then costs one null test.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <cstdint>

namespace zel {

// The module's replies the dialogue's handlers recognise.
enum class ModuleReply : uint8_t {
  Banner,            // the module has (re)started
  EchoOffConfirmed,  // the echo-off command's OK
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

  // Every byte from the module, before the channel looks at it.
  virtual void ByteReceived(uint8_t /*byte*/) {}
  // A command goes to the module now (picture data aside).
  virtual void CommandWritten(const QByteArray& /*command*/) {}
  // A handler recognised a reply; `text` is the answer as the module framed it.
  virtual void ReplyMatched(ModuleReply /*reply*/, const QByteArray& /*text*/) {}
  // The module stated a failure (ERROR, +CME ERROR, +CMS ERROR, or an error
  // outcome of its own) to `command`; `line` is its words.
  virtual void ModuleRefused(const QByteArray& /*command*/, const QByteArray& /*line*/) {}
  // A line no command claimed: `kind` is the name it is known by ("+CREG",
  // "RING", "Call Ready"), "echo" for the echo of a command, or "other";
  // `bytes` are the line as the module framed it.
  virtual void Notice(QByteArrayView /*kind*/, const QByteArray& /*bytes*/) {}
  // A command had no final result within its time; it is dropped.
  virtual void CommandTimedOut(const QByteArray& /*command*/) {}
  virtual void VerdictGiven(Verdict /*verdict*/) {}
  // The module's OK to a rate switch; the port has been closed.
  virtual void RateSwitched(int /*bitsPerSecond*/) {}

  // The picture upload: the start command is out for `length` bytes.
  virtual void UploadStarted(qint64 /*length*/) {}
  // The chosen picture was refused before anything was sent.
  virtual void UploadRefused() {}
  // The module took the upload start: the picture streams from now.
  virtual void StreamStarted() {}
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
