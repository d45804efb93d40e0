#pragma once

#include <string>

#include "balance/text_error.h"

namespace balance {

// Why a balance request failed. The check shows the same notice for all of
// them; the kind is there for tests and for whoever reads a failure's text.
enum class Failure {
  kAddress,           // the address is not "http://host/path"
  kResolve,           // the host name has no IPv4 address
  kConnect,           // the connect was refused or failed
  kConnectTimeout,    // the connect did not complete in time
  kReadTimeout,       // no reply data within one wait
  kClosed,            // the server closed before the reply was whole
  kSocket,            // reset or other failure while sending or receiving
  kLineTooLong,       // a status or header line over the line bound
  kProtocol,          // a reply that counts as a failure (status, Location)
  kHeaderTooLarge,    // bound: the header block
  kBodyTooLarge,      // bound: the body
  kTooManyContinues,  // bound: consecutive "100 Continue" replies
  kExchangeTooLong,   // bound: the whole exchange
};

class RequestFailed : public TextError {
 public:
  RequestFailed(Failure kind, const std::string& what) : TextError(what), m_kind(kind) {}
  Failure kind() const noexcept { return m_kind; }

 private:
  Failure m_kind;
};

}  // namespace balance
