#pragma once
// What goes over the line: the commands the system sends and the replies it
// recognises. Every wire string is defined here and nowhere else.

#include <QByteArrayView>

namespace zel::wire {

// Commands
inline constexpr QByteArrayView kEchoOff = "ATE0\r\n";
inline constexpr QByteArrayView kSimQuery = "AT+ESIMS?\r\n";
inline constexpr QByteArrayView kOperatorQuery = "AT+COPS?\r\n";
inline constexpr QByteArrayView kSignalQuery = "AT+CSQ\r\n";
inline constexpr QByteArrayView kRate115200 = "AT+IPR=115200\r\n";
inline constexpr QByteArrayView kRate9600 = "AT+IPR=9600\r\n";
inline constexpr QByteArrayView kUploadStartWord = "AT^MMSUPSTART";
inline constexpr QByteArrayView kUploadEndWord = "AT^MMSUPEND";
inline constexpr QByteArrayView kMmsSendWord = "AT^MMSSEND";
// The send command: word, "=", recipients, and ";" before a title when there is one.
inline constexpr QByteArrayView kAssign = "=";
inline constexpr QByteArrayView kTitleSeparator = ";";
inline constexpr QByteArrayView kLineEnd = "\r\n";

// Replies
inline constexpr QByteArrayView kBanner = "+EIND: 128  ready!";
inline constexpr QByteArrayView kEchoOffConfirmed = "ATE0\r\n\r\nOK\r\n";
inline constexpr QByteArrayView kOk = "\r\nOK\r\n";
inline constexpr QByteArrayView kPictureUploadOk = "\r\nPICTURE UPLOAD OK\r\n";
inline constexpr QByteArrayView kFileSystemError = "\r\nFile system ERROR!\r\n";
inline constexpr QByteArrayView kError = "\r\nERROR\r\n";
inline constexpr QByteArrayView kPictureDataError = "\r\nPICTURE DATA ERROR\r\n";
inline constexpr QByteArrayView kMmsSending = "\r\nMMS SENDING...\r\n";
inline constexpr QByteArrayView kMmsSendOk = "\r\nMMS SEND OK\r\n";
inline constexpr QByteArrayView kMmsSendFail = "\r\nMMS SEND FAIL\r\n";
inline constexpr QByteArrayView kSimPrefix = "+ESIMS: ";
inline constexpr QByteArrayView kSimPresent = "+ESIMS: 1";
inline constexpr QByteArrayView kOperatorPrefix = "+COPS: ";
inline constexpr QByteArrayView kSignalPrefix = "+CSQ:";
// What the connection-test steps look for inside an answer: the operator's
// name comes in double quotes, and the signal figure stands between the
// first space and the first comma.
inline constexpr QByteArrayView kQuote = "\"";
inline constexpr QByteArrayView kSpace = " ";
inline constexpr QByteArrayView kComma = ",";

// The module's identity (3GPP TS 27.007), asked for by the console runner on
// request: the serial number (the IMEI) and the firmware revision. Modules
// answer with the command's name before the value or with the bare value.
inline constexpr QByteArrayView kSerialNumberQuery = "AT+CGSN\r\n";
inline constexpr QByteArrayView kRevisionQuery = "AT+CGMR\r\n";
inline constexpr QByteArrayView kSerialNumberPrefix = "+CGSN:";
inline constexpr QByteArrayView kRevisionPrefix = "+CGMR:";
inline constexpr QByteArrayView kOkLine = "OK";
inline constexpr QByteArrayView kErrorLine = "ERROR";
inline constexpr QByteArrayView kCmeErrorPrefix = "+CME ERROR:";
inline constexpr QByteArrayView kCmsErrorPrefix = "+CMS ERROR:";
// The module's replies as lines, their framing left off: the final results
// of its own commands, and the interim line of the MMS send.
inline constexpr QByteArrayView kPictureUploadOkLine = "PICTURE UPLOAD OK";
inline constexpr QByteArrayView kPictureDataErrorLine = "PICTURE DATA ERROR";
inline constexpr QByteArrayView kFileSystemErrorLine = "File system ERROR!";
inline constexpr QByteArrayView kMmsSendingLine = "MMS SENDING...";
inline constexpr QByteArrayView kMmsSendOkLine = "MMS SEND OK";
inline constexpr QByteArrayView kMmsSendFailLine = "MMS SEND FAIL";
// How the connection-test answers' information lines begin.
inline constexpr QByteArrayView kSimAnswerName = "+ESIMS:";
inline constexpr QByteArrayView kOperatorAnswerName = "+COPS:";
// Unsolicited result codes (3GPP TS 27.007) and the module's own
// indications: lines a module sends on its own, at any moment. A line is one
// of them when it is exactly the first two, or begins with one of the others.
inline constexpr QByteArrayView kRing = "RING";
inline constexpr QByteArrayView kNoCarrier = "NO CARRIER";
inline constexpr QByteArrayView kCallRing = "+CRING:";
inline constexpr QByteArrayView kCallerId = "+CLIP:";
inline constexpr QByteArrayView kNetworkRegistration = "+CREG:";
inline constexpr QByteArrayView kGprsRegistration = "+CGREG:";
inline constexpr QByteArrayView kEpsRegistration = "+CEREG:";
inline constexpr QByteArrayView kIndicatorEvent = "+CIEV:";
inline constexpr QByteArrayView kMessageStored = "+CMTI:";
inline constexpr QByteArrayView kMessageDelivered = "+CMT:";
inline constexpr QByteArrayView kBroadcastMessage = "+CBM:";
inline constexpr QByteArrayView kStatusReport = "+CDS:";
inline constexpr QByteArrayView kSupplementaryService = "+CUSD:";
inline constexpr QByteArrayView kTimeZone = "+CTZV:";
inline constexpr QByteArrayView kIndication = "+EIND:";
// Packet-domain events (3GPP TS 27.007) and the SIM's state.
inline constexpr QByteArrayView kPacketDomainEvent = "+CGEV:";
inline constexpr QByteArrayView kSimState = "+CPIN:";
// Other makers' own indications: start-up, SMS and phone book ready, signal,
// SIM toolkit. No list is complete; a line on none is still a notice.
inline constexpr QByteArrayView kVendorIndication = "+QIND:";
inline constexpr QByteArrayView kVendorSignal = "+ECSQ:";
inline constexpr QByteArrayView kCallReady = "Call Ready";
inline constexpr QByteArrayView kSmsReady = "SMS Ready";
inline constexpr QByteArrayView kSystemStart = "^SYSSTART";
inline constexpr QByteArrayView kToolkitIndication = "+STIN:";
inline constexpr QByteArrayView kToolkitProactive = "+CUSATP:";
// The indication that the banner carries ("+EIND: 128  ready!"): the start-up
// banner's own row takes it.
inline constexpr QByteArrayView kBannerIndication = "+EIND: 128";

// Captions of the temporary-rate button, naming the rate the next click asks for.
inline constexpr QByteArrayView kBaudCaption115200 = "115200bps";
inline constexpr QByteArrayView kBaudCaption9600 = "9600bps";

}  // namespace zel::wire
