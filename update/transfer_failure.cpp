/*
 * Sorts the errors of a network reply into the updater's own failures, and turns a failure into
 * the sentence the user reads. The two steps are separate, so an HTTP status can be handed to
 * FailureText beside the failure. Failures such as kTooLarge or kNotWritten have no reply error
 * behind them: FailureOfReply does not return them, and whoever finds them must set them. Neither
 * function keeps state.
 */
#include "update/transfer_failure.h"

#include "app/common/res_text.h"

namespace velmarq::update {

TransferFailure FailureOfReply(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::NoError:
            return TransferFailure::kNone;
        case QNetworkReply::InsecureRedirectError:
        case QNetworkReply::TooManyRedirectsError:
            return TransferFailure::kRedirected;
        case QNetworkReply::TimeoutError:
        // Qt ends a reply whose transfer timeout ran out with this error, so it counts as a
        // timeout. A reply aborted by the program carries the same error, and this function cannot
        // tell the two apart.
        case QNetworkReply::OperationCanceledError:
            return TransferFailure::kTimedOut;
        case QNetworkReply::SslHandshakeFailedError:
            return TransferFailure::kUntrusted;
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProtocolFailure:
        case QNetworkReply::UnknownNetworkError:
            return TransferFailure::kCutShort;
        default:
            break;
    }
    // The server answered, with a status that says no (4xx and 5xx).
    const bool content =
        error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError;
    const bool server =
        error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError;
    // Both tests rest on the order of Qt's enum: a 404 arrives as ContentNotFoundError, inside the
    // content range, and a 500 as InternalServerError, the first of the server range.
    if (content || server)
        return TransferFailure::kHttpStatus;
    return TransferFailure::kUnreachable;
}

QString FailureText(TransferFailure failure, int status) {
    switch (failure) {
        case TransferFailure::kNone:
            return {};
        case TransferFailure::kNoServer:
            return QStringLiteral("No update server is set.");
        case TransferFailure::kBadServer:
            return QStringLiteral(
                "The update server's address is not one the updater uses (https, or http on this "
                "computer).");
        case TransferFailure::kBadName:
            return QStringLiteral("The name of the program or of the download is not allowed.");
        case TransferFailure::kRefusedFile:
            return QStringLiteral(
                "The update information names a download file that the updater does not accept.");
        case TransferFailure::kRedirected:
            return QStringLiteral(
                "The server answered from another address, which the updater does not follow.");
        case TransferFailure::kHttpStatus:
            // The default status 0 means that no number is known, and the sentence then leaves it
            // out.
            return status > 0 ? QStringLiteral("The server answered with error %1.").arg(status)
                              : QStringLiteral("The server answered with an error.");
        case TransferFailure::kTooLarge:
            return QStringLiteral("The download was larger than allowed.");
        case TransferFailure::kCutShort:
            return QStringLiteral("The download ended before it was complete.");
        case TransferFailure::kTimedOut:
            return QStringLiteral("The server stopped answering.");
        case TransferFailure::kUntrusted:
            return QStringLiteral("The server's certificate is not trusted.");
        case TransferFailure::kNotWritten:
            return QStringLiteral("The download could not be written to this computer's disk.");
        case TransferFailure::kUnreachable:
            break;
    }
    // kUnreachable breaks out of the switch to here, as would a failure added to the enum without
    // a case of its own.
    return app::ResText(172);
}

}  // namespace velmarq::update
