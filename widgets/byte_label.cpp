#include "widgets/byte_label.h"

#include "platform/gbk.h"

namespace numora {

void ByteLabel::setBytes(const QByteArray& bytes) {
    m_bytes = bytes;
    setText(fromGbk(bytes));
}

}  // namespace numora
