/*
 * Gives each classic runtime failure number its usual text and throws RuntimeFailure with that
 * number and text; raise takes its text from textOf, so a raised failure's description always
 * matches textOf for the same number.
 */
#include "platform/RuntimeFailure.h"

namespace failure {

std::string textOf(int number) {
    switch (number) {
        case InvalidProcedureCall: return "Invalid procedure call or argument";
        case SubscriptOutOfRange: return "Subscript out of range";
        case TypeMismatch: return "Type mismatch";
        case BadFileNameOrNumber: return "Bad file name or number";
        case FileNotFound: return "File not found";
        case FileAlreadyExists: return "File already exists";
        case DiskFull: return "Disk full";
        case InputPastEndOfFile: return "Input past end of file";
        case PermissionDenied: return "Permission denied";
        case PathFileAccessError: return "Path/File access error";
        case PathNotFound: return "Path not found";
        // Any number without a case here, such as 0 or 1000, gets this generic text rather than an
        // empty one.
        default: return "Application-defined or object-defined error";
    }
}

void raise(int number) { throw RuntimeFailure(number, textOf(number)); }

}  // namespace failure
