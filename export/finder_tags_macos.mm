#include "export/finder_tags.h"

#import <Foundation/Foundation.h>

#include <stdexcept>

namespace clavory {

void add_finder_tag(const QString& path, const QString& name, int color)
{
    @autoreleasepool {
        NSURL* url = [NSURL fileURLWithPath:path.toNSString()];
        NSError* error = nil;
        NSArray* existing = nil;
        if (![url getResourceValue:&existing forKey:NSURLTagNamesKey error:&error])
            throw std::runtime_error(error ? error.localizedDescription.UTF8String : "cannot read the tags");
        NSMutableArray* names = existing ? [existing mutableCopy] : [NSMutableArray array];
        NSString* tag = name.toNSString();
        if (![names containsObject:tag]) [names addObject:tag];
        if (![url setResourceValue:names forKey:NSURLTagNamesKey error:&error])
            throw std::runtime_error(error ? error.localizedDescription.UTF8String : "cannot add the tag");
        // The Finder shows a file's colour label beside its tags.
        if (color != 0 && ![url setResourceValue:@(color) forKey:NSURLLabelNumberKey error:&error])
            throw std::runtime_error(error ? error.localizedDescription.UTF8String : "cannot set the colour");
    }
}

}  // namespace clavory
