/*
 * Keeps the GBK bytes unchanged and shows their decoded text.
 */
#include "widgets/byte_label.h"

#include "base/gbk.h"

namespace numora {

void ByteLabel::setBytes(const QByteArray& bytes) {
    m_bytes = bytes;
    setText(fromGbk(bytes));
}

}  // namespace numora
