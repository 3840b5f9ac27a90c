#pragma once

// Recognising a number written by the number rule (formatNumber) in text that holds it, such
// as a record line where the typed answer follows the question directly.

#include <QByteArray>

namespace numora {

// No text the number rule writes is longer ("-1.23456789012346E-4951" is 23 characters);
// a piece of text that ends in a longer run cannot end in one of its numbers.
constexpr qsizetype kLongestNumberText = 32;

// True when the text is a number exactly as the number rule writes one: "15", "-3", "2.5",
// "5E-5", "1.23456789012346E15"; not "08", "2.50", "+3", "1e5" or "0.00005".
bool isNumberRuleText(const QByteArray& text);

}  // namespace numora
