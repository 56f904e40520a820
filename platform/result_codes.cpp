/*
 * Finds a result code's message id by scanning a constant table built from the message list;
 * unlisted codes, ResultOk included, get GenericMessageId.
 */
#include "platform/result_codes.h"

#include "platform/result_messages.h"

int MessageIdForResult(ResultCode code) {
    struct Row {
        ResultCode code;
        int messageId;
    };
#define VM_RESULT_ROW(code, messageId, text) {code, messageId},
    static constexpr Row rows[] = {VM_RESULT_MESSAGES(VM_RESULT_ROW)};
#undef VM_RESULT_ROW
    for (const Row& row : rows)
        if (row.code == code) return row.messageId;
    return GenericMessageId;
}
