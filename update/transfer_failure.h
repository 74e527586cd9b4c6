// Why a check or a download of the updater failed, and the sentence the wizard shows for it: the
// user is told what happened, not only that something did.
#pragma once

#include <QNetworkReply>
#include <QString>

namespace velmarq::update {

enum class TransferFailure {
    kNone,
    kNoServer,     // no "UpdateServer" setting
    kBadServer,    // the setting is not an address the updater uses
    kBadName,      // the product's or the download's name is not a plain name
    kRefusedFile,  // the version file names a download that is not a plain name
    kRedirected,   // the server sent the answer from another address
    kHttpStatus,   // the server answered with an error status
    kTooLarge,     // more than the limit, announced or sent
    kCutShort,     // fewer bytes than announced, or the connection dropped
    kTimedOut,     // nothing arrived for too long
    kUntrusted,    // the server's certificate is not trusted
    kUnreachable,  // no connection at all
    kNotWritten,   // the download folder or file could not be made or written
};

// The failure a reply's error stands for; kNone for NoError.
TransferFailure FailureOfReply(QNetworkReply::NetworkError error);

// The sentence for a failure; `status` is the server's HTTP status where it answered with one.
QString FailureText(TransferFailure failure, int status = 0);

}  // namespace velmarq::update
