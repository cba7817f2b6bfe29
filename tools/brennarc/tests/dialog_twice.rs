dialog 100
end
dialog 100
end
