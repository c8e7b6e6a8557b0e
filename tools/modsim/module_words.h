#pragma once
// What this module hears and says on the line, in its own words. Kept apart
// from the tool's strings on purpose: when the two sides disagree on a
// single byte, the end-to-end tests see the conversation fail.

#include <QByteArrayView>

namespace zel::modsim::words {

// Framing: every reply line stands between "\r\n" pairs.
inline constexpr QByteArrayView kLineEnd = "\r\n";

// Start-up banner (two spaces before "ready!").
inline constexpr QByteArrayView kBanner = "+EIND: 128  ready!";

// Commands, as the module sees them once the line end is taken off.
inline constexpr QByteArrayView kAt = "AT";
inline constexpr QByteArrayView kEchoOn = "ATE1";
inline constexpr QByteArrayView kEchoOff = "ATE0";
inline constexpr QByteArrayView kSimQuery = "AT+ESIMS?";
inline constexpr QByteArrayView kOperatorQuery = "AT+COPS?";
inline constexpr QByteArrayView kSignalQuery = "AT+CSQ";
inline constexpr QByteArrayView kRatePrefix = "AT+IPR=";
inline constexpr QByteArrayView kUploadStart = "AT^MMSUPSTART";
inline constexpr QByteArrayView kUploadEndLine = "AT^MMSUPEND\r\n";  // ends the raw picture bytes
inline constexpr QByteArrayView kMmsSendPrefix = "AT^MMSSEND=";
inline constexpr QByteArrayView kSerialNumberQuery = "AT+CGSN";  // 3GPP TS 27.007: the IMEI
inline constexpr QByteArrayView kRevisionQuery = "AT+CGMR";      // 3GPP TS 27.007: the firmware

// Replies.
inline constexpr QByteArrayView kOk = "\r\nOK\r\n";
inline constexpr QByteArrayView kError = "\r\nERROR\r\n";
inline constexpr QByteArrayView kCmeError = "+CME ERROR: ";  // 3GPP TS 27.007, then the code
inline constexpr QByteArrayView kPictureUploadOk = "\r\nPICTURE UPLOAD OK\r\n";
inline constexpr QByteArrayView kPictureDataError = "\r\nPICTURE DATA ERROR\r\n";
inline constexpr QByteArrayView kMmsSending = "\r\nMMS SENDING...\r\n";
inline constexpr QByteArrayView kMmsSendOk = "\r\nMMS SEND OK\r\n";
inline constexpr QByteArrayView kMmsSendFail = "\r\nMMS SEND FAIL\r\n";
inline constexpr QByteArrayView kSimAnswer = "+ESIMS: ";      // then 1 or 0
inline constexpr QByteArrayView kOperatorAnswer = "+COPS: ";  // then the registration
inline constexpr QByteArrayView kOperatorRegistered = "0,0,\"CHINA MOBILE\"";
inline constexpr QByteArrayView kOperatorUnregistered = "0";
inline constexpr QByteArrayView kSignalAnswer = "+CSQ: ";  // then figure ",99"
inline constexpr QByteArrayView kSignalTail = ",99";
// Some modules put the command's name before the identity, some answer it bare.
inline constexpr QByteArrayView kSerialNumberAnswer = "+CGSN: ";
inline constexpr QByteArrayView kRevisionAnswer = "+CGMR: ";

// What the module says on its own (--notices): network registration, its
// indicators, a call, a new message, its own indications. Each is one line,
// framed like a reply.
inline constexpr QByteArrayView kNotices[] = {
    "\r\n+CREG: 1\r\n",
    "\r\n+CGREG: 1\r\n",
    "\r\n+CEREG: 1\r\n",
    "\r\n+CIEV: 2,3\r\n",
    "\r\n+CIEV: 1,0\r\n",
    "\r\nRING\r\n",
    "\r\n+CRING: VOICE\r\n",
    "\r\n+CLIP: \"13900000000\",129\r\n",
    "\r\nNO CARRIER\r\n",
    "\r\n+CMTI: \"SM\",3\r\n",
    "\r\n+CMT: \"+8613900000000\",,\"24/05/01,08:00:00+32\"\r\n",
    "\r\n+CBM: 88\r\n",
    "\r\n+CDS: 6,1\r\n",
    "\r\n+CUSD: 0\r\n",
    "\r\n+CTZV: 32,0\r\n",
    "\r\n+EIND: 1\r\n",
    "\r\n+EIND: 2\r\n",
    // What other makes say, and what no list names: a packet-domain event,
    // the SIM's state, vendor indications.
    "\r\n+CGEV: ME PDN ACT 1\r\n",
    "\r\n+CPIN: READY\r\n",
    "\r\n+QIND: SMS DONE\r\n",
    "\r\n+ECSQ: 23,99\r\n",
    "\r\nCall Ready\r\n",
};
// A made-up indication, on no list anywhere: "+XYZ: " and a number.
inline constexpr QByteArrayView kMadeUpNotice = "+XYZ: ";

}  // namespace zel::modsim::words
