/*
 * Builds the message quoting the failed text, and keeps that text.
 */
#include "core/errors.h"

namespace ferolin {

ConversionError::ConversionError(const std::string& text) : Error("“" + text + "”不是有效的数字"), text_(text) {}

}  // namespace ferolin
